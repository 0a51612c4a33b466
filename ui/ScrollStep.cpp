/*
 * Turns a scroll-bar code into a wanted position, which may overshoot, and then limits it: a page
 * left from 4 wants -6 and gives 0 when the minimum is 0.
 */
#include "ScrollStep.h"

#include <algorithm>

namespace {
constexpr int kLineStep = 1;
constexpr int kPageStep = 10;
}  // namespace

int ScrolledPosition(int code, int current, int trackPosition, int minimum, int largest) {
    int wanted = current;
    switch (code) {
        case 0:  // SB_LINELEFT, SB_LINEUP
            wanted = current - kLineStep;
            break;
        case 1:  // SB_LINERIGHT, SB_LINEDOWN
            wanted = current + kLineStep;
            break;
        case 2:  // SB_PAGELEFT, SB_PAGEUP
            wanted = current - kPageStep;
            break;
        case 3:  // SB_PAGERIGHT, SB_PAGEDOWN
            wanted = current + kPageStep;
            break;
        case 5:  // SB_THUMBTRACK
            wanted = trackPosition;
            break;
        default:  // SB_THUMBPOSITION, SB_LEFT, SB_RIGHT, SB_ENDSCROLL
            break;
    }
    // std::clamp needs an upper bound no lower than its minimum; if largest is below minimum, the
    // result is minimum.
    return std::clamp(wanted, minimum, std::max(minimum, largest));
}
