#pragma once

// Where the viewer's window goes when it is shown, so that it can be
// reached: where it stands while at least half of it lies on the monitors'
// work areas (the screens less the taskbar); otherwise, after the screen
// shrank under it (a monitor unplugged, a lower resolution), inside the
// work area of the monitor nearest it, as far as it fits there, its top-left
// corner first. Its size is never changed.

#include <vector>

struct ScreenRect {
    int left;
    int top;
    int right;
    int bottom;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const ScreenRect& other) const {
        return left == other.left && top == other.top && right == other.right &&
               bottom == other.bottom;
    }
};

// `workAreas` don't overlap; `nearest` is the one of the monitor nearest
// the window.
ScreenRect ReachablePlace(const ScreenRect& window, const std::vector<ScreenRect>& workAreas,
                          const ScreenRect& nearest);
