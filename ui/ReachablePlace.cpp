#include "ReachablePlace.h"

#include <algorithm>

namespace {

long long OverlapArea(const ScreenRect& a, const ScreenRect& b) {
    const long long width = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long long height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

// The window's start along one axis, inside [low, high) as far as it fits.
int Inside(int start, int size, int low, int high) {
    return std::max(low, std::min(start, high - size));
}

}  // namespace

ScreenRect ReachablePlace(const ScreenRect& window, const std::vector<ScreenRect>& workAreas,
                          const ScreenRect& nearest) {
    long long visible = 0;
    for (const ScreenRect& area : workAreas) {
        visible += OverlapArea(window, area);
    }
    const long long whole = static_cast<long long>(window.Width()) * window.Height();
    if (2 * visible >= whole) {
        return window;
    }
    const int left = Inside(window.left, window.Width(), nearest.left, nearest.right);
    const int top = Inside(window.top, window.Height(), nearest.top, nearest.bottom);
    return {left, top, left + window.Width(), top + window.Height()};
}
