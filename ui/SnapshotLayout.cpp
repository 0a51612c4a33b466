#include "SnapshotLayout.h"

#include <algorithm>

namespace {

ScrollBarSetup BarFor(int overflow) {
    const int hidden = std::max(0, overflow);
    return {hidden, hidden / 16};
}

}  // namespace

SnapshotLayout LayoutForPicture(int width, int height, int statusBarHeight,
                                const ScrollMetrics& metrics) {
    const bool wide = width > kDisplayWidth;
    const bool tall = height > kDisplayHeight;
    SnapshotLayout layout = {};
    if (!wide && !tall) {
        layout.clientWidth = width;
        layout.clientHeight = statusBarHeight + height;
        return layout;
    }
    layout.clientWidth = kDisplayWidth + (wide ? metrics.cxHScroll : 0);
    layout.clientHeight = statusBarHeight + kDisplayHeight + (tall ? metrics.cxVScroll : 0);

    // The view's own client size, then which bars it has: the overflowing
    // direction gets its bar, which narrows the other direction and may call
    // for the second bar there, which in turn narrows the first.
    const int viewWidth = layout.clientWidth;
    const int viewHeight = layout.clientHeight - statusBarHeight;
    bool horizontal = wide;
    bool vertical = tall;
    for (int pass = 0; pass < 2; ++pass) {
        vertical = tall || height > viewHeight - (horizontal ? metrics.cyHScroll : 0);
        horizontal = wide || width > viewWidth - (vertical ? metrics.cxVScroll : 0);
    }
    layout.horizontal = BarFor(width - (viewWidth - (vertical ? metrics.cxVScroll : 0)));
    layout.vertical = BarFor(height - (viewHeight - (horizontal ? metrics.cyHScroll : 0)));
    return layout;
}
