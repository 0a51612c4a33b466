#pragma once

// How the viewer window fits a picture of w x h pixels. The display area is
// 640 x 480 picture pixels:
//
//   picture              client width      client height
//   w <= 640, h <= 480   w                 s + h
//   w > 640,  h <= 480   640 + CXHSCROLL   s + 480
//   w <= 640, h > 480    640               s + 480 + CXVSCROLL
//   w > 640,  h > 480    640 + CXHSCROLL   s + 480 + CXVSCROLL
//
// (s: the status bar's height). The extra room goes to the dimension that
// overflows. The view fills the client area above the status bar; each
// scroll bar shown inside it takes room from the other dimension, so the
// bars are worked out together: a bar's range is exactly what the view
// hides of the picture in its direction (0 hides the bar), its largest
// position is that overflow, and its page is a sixteenth of it. With the
// usual metrics (all bars 16 pixels) a picture larger than 640 x 480 in
// both directions shows 640 x 480 pixels and overflows by w - 640, h - 480.

struct ScrollMetrics {
    int cxVScroll;  // width of a vertical bar (SM_CXVSCROLL)
    int cyHScroll;  // height of a horizontal bar (SM_CYHSCROLL)
    int cxHScroll;  // SM_CXHSCROLL: the room added for a wide picture
};

struct ScrollBarSetup {
    int overflow;  // picture pixels hidden; the largest position
    int page;      // overflow / 16
    // nMax for a Win32 bar, whose positions end at nMax - nPage + 1.
    int BarMax() const { return overflow + (page > 0 ? page : 1) - 1; }
};

struct SnapshotLayout {
    int clientWidth;
    int clientHeight;
    ScrollBarSetup horizontal;
    ScrollBarSetup vertical;
};

constexpr int kDisplayWidth = 640;
constexpr int kDisplayHeight = 480;

SnapshotLayout LayoutForPicture(int width, int height, int statusBarHeight,
                                const ScrollMetrics& metrics);
