/*
 * Checks the client size and scroll ranges LayoutForPicture gives for a picture, and that BarMax
 * lets a bar reach its last position. The table uses equal bar metrics for sizes that fit or
 * overflow; the second test uses unequal ones to tell which metric enlarges which side.
 */
#include "ui/SnapshotLayout.h"

#include <gtest/gtest.h>

namespace {
constexpr int kStatus = 20;
constexpr ScrollMetrics kUsual = {16, 16, 16};
}  // namespace

// At 800 x 600 the view is 640 x 480 plus 16 each way. The overflows are 800 - 640 = 160 and 600 -
// 480 = 120, and the pages a sixteenth of them, rounded down: 10 and 7.
TEST(SnapshotLayout, FitsTheWindowAndSetsUpTheBars) {
    const struct {
        int w, h;
        int clientW, clientH;
        int hOverflow, hPage, vOverflow, vPage;
    } cases[] = {
        {640, 480, 640, kStatus + 480, 0, 0, 0, 0},
        {320, 240, 320, kStatus + 240, 0, 0, 0, 0},
        {800, 600, 656, kStatus + 496, 160, 10, 120, 7},
        {1024, 768, 656, kStatus + 496, 384, 24, 288, 18},
        {1280, 960, 656, kStatus + 496, 640, 40, 480, 30},
        // The horizontal bar covers 16 rows; the vertical bar then narrows
        // the view back to 640 columns.
        {641, 480, 656, kStatus + 480, 1, 0, 16, 1},
        {800, 480, 656, kStatus + 480, 160, 10, 16, 1},
        {640, 600, 640, kStatus + 496, 16, 1, 120, 7},
        // Short and wide: the vertical direction fits beside the bar.
        {800, 300, 656, kStatus + 480, 144, 9, 0, 0},
        {641, 300, 656, kStatus + 480, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const SnapshotLayout layout = LayoutForPicture(c.w, c.h, kStatus, kUsual);
        EXPECT_EQ(layout.clientWidth, c.clientW) << c.w << " x " << c.h;
        EXPECT_EQ(layout.clientHeight, c.clientH) << c.w << " x " << c.h;
        EXPECT_EQ(layout.horizontal.overflow, c.hOverflow) << c.w << " x " << c.h;
        EXPECT_EQ(layout.horizontal.page, c.hPage) << c.w << " x " << c.h;
        EXPECT_EQ(layout.vertical.overflow, c.vOverflow) << c.w << " x " << c.h;
        EXPECT_EQ(layout.vertical.page, c.vPage) << c.w << " x " << c.h;
    }
}

TEST(SnapshotLayout, ExtraRoomComesFromTheMetricOfTheOverflowingDimension) {
    // Three different values, so a mixed-up metric changes the sums: a wide picture adds the third
    // to the width, a tall one the first to the height.
    const ScrollMetrics odd = {13, 11, 17};  // cxVScroll, cyHScroll, cxHScroll
    const SnapshotLayout wide = LayoutForPicture(700, 300, kStatus, odd);
    EXPECT_EQ(wide.clientWidth, 640 + 17);
    EXPECT_EQ(wide.clientHeight, kStatus + 480);
    const SnapshotLayout tall = LayoutForPicture(300, 700, kStatus, odd);
    EXPECT_EQ(tall.clientWidth, 640);
    EXPECT_EQ(tall.clientHeight, kStatus + 480 + 13);
}

TEST(SnapshotLayout, BarMaxMakesTheLargestPositionTheOverflow) {
    // A Win32 bar stops at nMax - nPage + 1 (nMax itself for a page of 0).
    for (const ScrollBarSetup bar : {ScrollBarSetup{160, 10}, ScrollBarSetup{1, 0},
                                     ScrollBarSetup{640, 40}, ScrollBarSetup{17, 1}}) {
        // For overflow 160 and page 10 BarMax must be 169, as 169 - 10 + 1 = 160; a page of 0
        // counts as 1, so BarMax then equals the overflow.
        const int page = bar.page > 0 ? bar.page : 1;
        EXPECT_EQ(bar.BarMax() - page + 1, bar.overflow);
    }
}
