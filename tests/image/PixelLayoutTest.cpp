/*
 * Checks the arithmetic that buffer sizes rest on: the padded row length, the bytes of a whole
 * picture, and whether those fit in 32 bits. Sizes of zero or less give 0 bytes. The fit check has
 * to come before the other two are relied on, since their results are 32-bit numbers.
 */
#include "image/PixelLayout.h"

#include <gtest/gtest.h>

TEST(PixelLayout, StrideRoundsWidthTimesThreeUpToFour) {
    const struct {
        int32_t width;
        uint32_t stride;
    } cases[] = {{-5, 0}, {0, 0},      {1, 4},      {2, 8},      {3, 12},      {4, 12},
                 {6, 20}, {640, 1920}, {641, 1924}, {800, 2400}, {1024, 3072}, {1280, 3840}};
    for (const auto& c : cases) {
        // Width 641 gives 1923 bytes, rounded up to 1924; 640 gives 1920, already a multiple of
        // four.
        EXPECT_EQ(RowStride(c.width), c.stride) << "width " << c.width;
    }
}

TEST(PixelLayout, ImageSizeIsHeightTimesStride) {
    const struct {
        int32_t w, h;
        uint32_t bytes;
    } cases[] = {{640, 480, 921600},   {800, 600, 1440000}, {1024, 768, 2359296},
                 {1280, 960, 3686400}, {2, 2, 16},          {6, 2, 40},
                 {640, 0, 0},          {640, -3, 0},        {-640, 480, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(ImageSize(c.w, c.h), c.bytes) << c.w << " x " << c.h;
    }
}

TEST(PixelLayout, ImageSizeFitsOnlyWhenNoByteCountWraps) {
    EXPECT_TRUE(ImageSizeFits(1280, 960));
    // Negative sizes count as 0 bytes, so nothing wraps; fitting does not mean that the picture is
    // usable.
    EXPECT_TRUE(ImageSizeFits(-1, -1));
    EXPECT_TRUE(ImageSizeFits(178956970, 0));   // width x 24 + 7 just fits
    EXPECT_FALSE(ImageSizeFits(178956971, 0));  // the stride formula would wrap
    EXPECT_TRUE(ImageSizeFits(65536, 21845));   // 196608 x 21845 < 2^32
    // One row more gives 196608 x 21846 = 4295098368, past 2^32 = 4294967296.
    EXPECT_FALSE(ImageSizeFits(65536, 21846));
    EXPECT_FALSE(ImageSizeFits(INT32_MAX, INT32_MAX));
}
