/*
 * Computes the frame's layout as plain arithmetic, without touching a window.
 */
#include "FrameLayout.h"

#include <algorithm>

LayoutRect PaneRect(int clientWidth, int clientHeight, int statusBarHeight) {
    // A client area lower than the status bar gives an empty pane, not a negative height.
    return {0, 0, clientWidth, std::max(0, clientHeight - statusBarHeight)};
}

std::vector<int> StatusPaneEdges(int barWidth, const std::vector<StatusPane>& panes) {
    int fixed = 0;
    for (const StatusPane& pane : panes) {
        if (!(pane.style & kPaneStretch)) {
            fixed += pane.width;
        }
    }
    // With a 400-wide bar and fixed panes of 100 and 60, the stretching pane gets 240.
    const int stretch = std::max(0, barWidth - fixed);
    std::vector<int> edges;
    int right = 0;
    for (const StatusPane& pane : panes) {
        right += (pane.style & kPaneStretch) ? stretch : pane.width;
        edges.push_back(right);
    }
    if (!edges.empty()) {
        edges.back() = -1;
    }
    return edges;
}
