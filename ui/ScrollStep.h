#pragma once

// Where a scroll-bar message moves the view: one pixel a line, ten a page,
// the tracked position while the thumb is dragged; every other code keeps
// the position (no jump to either end). Clamped to [minimum, largest].
int ScrolledPosition(int code, int current, int trackPosition, int minimum, int largest);
