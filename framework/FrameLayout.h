#pragma once

// Where a frame's children go: the status bar along the bottom of the
// client area, the pane window (ID 0xE900) over the rest; and how the status
// bar's panes share its width.

#include <vector>

struct LayoutRect {
    int left;
    int top;
    int right;
    int bottom;
};

// The pane window's rectangle for a client area of width x height.
LayoutRect PaneRect(int clientWidth, int clientHeight, int statusBarHeight);

struct StatusPane {
    unsigned style;  // SBPS_STRETCH: takes the width the fixed panes leave
    int width;
};

constexpr unsigned kPaneStretch = 0x08000000;    // SBPS_STRETCH
constexpr unsigned kPaneNoBorders = 0x00000100;  // SBPS_NOBORDERS

// The right edge of every pane, as SB_SETPARTS takes them; the last pane
// reaches to the end (-1).
std::vector<int> StatusPaneEdges(int barWidth, const std::vector<StatusPane>& panes);
