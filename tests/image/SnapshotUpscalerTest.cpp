/*
 * Checks how CSnapshotImage::ScaleUp enlarges a 640 x 480 picture of three bytes per pixel. The
 * helpers build a source and scale it into a marked buffer; the tests then compare the output with
 * hand-worked samples, a reference scaler or the source's own pixels. The ratio tables are also
 * checked directly against the interpolation formula. Sizes without support must write nothing.
 */
#include "image/SnapshotUpscaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "image/CpuFeatures.h"
#include "image/SimdLevelOverride.h"
#include "image/SnapshotImage.h"
#include "support/RawFileBuilder.h"
#include "support/ReferencePipeline.h"

namespace {

// One channel of a 640 x 480 picture: every byte of a pixel gets the value,
// rows all equal.
std::vector<uint8_t> RowPicture(const std::vector<uint8_t>& firstSamples) {
    // Pixels after the given samples stay 0, so a test may only read outputs that blend given
    // samples. With six samples at width 800, output 6 (position 4.8) is the last such one.
    std::vector<uint8_t> src(640 * 480 * 3, 0);
    for (int r = 0; r < 480; ++r) {
        for (size_t i = 0; i < firstSamples.size(); ++i) {
            for (int k = 0; k < 3; ++k) {
                src[(r * 640 + i) * 3 + k] = firstSamples[i];
            }
        }
    }
    return src;
}

std::vector<uint8_t> Scale(const std::vector<uint8_t>& src, int dstW, int dstH) {
    std::vector<uint8_t> dst(static_cast<size_t>(dstW) * dstH * 3, 0xCD);
    CSnapshotImage::ScaleUp(src.data(), dst.data(), 640, 480, dstW, dstH);
    return dst;
}

const int kWidths[] = {800, 1024, 1280};
const int kHeights[] = {600, 768, 960};

}  // namespace

// Output i lies at source position i * 640 / 800. Output 3 is at 2.4, between 40 and 80, with
// weights 154 and 102: (40 * 154 + 80 * 102) / 256 = 55.9, which truncates to 55.
TEST(ScaleUp, WorkedExampleTruncatesAndHolds) {
    const std::vector<uint8_t> src = RowPicture({10, 20, 40, 80, 160, 200});
    const std::vector<uint8_t> to800 = Scale(src, 800, 600);
    const uint8_t expect800[] = {10, 18, 32, 55, 95, 160, 192};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(to800[i * 3], expect800[i]) << "output " << i;
    }
    const std::vector<uint8_t> to1024 = Scale(src, 1024, 768);
    const uint8_t expect1024[] = {10, 16, 25, 37, 60};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(to1024[i * 3], expect1024[i]) << "output " << i;
    }
}

TEST(ScaleUp, TablesAreTheInterpolationAtExactSourcePositions) {
    // prevWeight[p] = 256 x (c - position) to the nearest integer.
    for (const int nOut : kWidths) {
        const RatioTable& t = *FindRatioTable(640, nOut);
        // c is the source pixel at or just after the output's position. At width 800, phase 1 lies
        // at 0.8 with c = 1, so prevWeight is 51.2 rounded to 51. Running three periods shows that
        // the advances bring c back to a whole position each time, without drift.
        int c = 0;
        for (int i = 0; i < t.period * 3; ++i) {
            const int p = i % t.period;
            const double position = double(i) * 640 / nOut;
            EXPECT_EQ(t.prevWeight[p] + t.curWeight[p], 256);
            EXPECT_EQ(t.prevWeight[p], static_cast<int>(256 * (c - position) + 0.5))
                << nOut << " phase " << p;
            c += t.advances[p] ? 1 : 0;
        }
        // Heights grow by the same ratios as widths, so both axes must get the very same table
        // object.
        EXPECT_EQ(FindRatioTable(480, nOut * 3 / 4), &t);
    }
}

TEST(ScaleUp, EqualsTheColumnByColumnReferenceForEveryPairOnEveryPath) {
    const std::vector<uint8_t> pictures[] = {RandomBytes(640 * 480 * 3, 21),
                                             SmoothPicture(640, 480)};
    for (const SimdLevel level : {SimdLevel::portable, SimdLevel::sse41, SimdLevel::avx2}) {
        // A level that this CPU lacks is skipped, so a pass here says nothing about it.
        if (!SimdLevelSupported(level)) {
            continue;
        }
        const ScopedSimdLevel chosen(level);
        for (const std::vector<uint8_t>& src : pictures) {
            for (const int w : {640, 800, 1024, 1280}) {
                for (const int h : {480, 600, 768, 960}) {
                    ASSERT_TRUE(Scale(src, w, h) == ReferenceScaleUp(src, 640, 480, w, h))
                        << w << " x " << h << ", level " << static_cast<int>(level);
                }
            }
        }
    }
}

TEST(ScaleUp, EdgesAndWholePositionsAreExactCopies) {
    const std::vector<uint8_t> src = RandomBytes(640 * 480 * 3, 22);
    // Outputs per repeat of the ratio, in the order of kWidths and kHeights. At 800, every fifth
    // output falls on a whole source pixel: output 5 on pixel 4.
    const int periods[] = {5, 8, 2};
    for (int wi = 0; wi < 3; ++wi) {
        for (int hi = 0; hi < 3; ++hi) {
            const int w = kWidths[wi];
            const int h = kHeights[hi];
            const std::vector<uint8_t> dst = Scale(src, w, h);
            auto out = [&](int row, int x) { return &dst[(size_t(row) * w + x) * 3]; };
            auto in = [&](int row, int x) { return &src[(size_t(row) * 640 + x) * 3]; };
            for (int r = 0; r < h; r += periods[hi]) {
                const int sr = r * 480 / h;
                for (int x = 0; x < w; x += periods[wi]) {
                    ASSERT_EQ(std::memcmp(out(r, x), in(sr, x * 640 / w), 3), 0)
                        << w << "x" << h << " at " << x << "," << r;
                }
                // The last column lies past the last source pixel (799 maps to 639.2), so there is
                // no right neighbour to blend and pixel 639 is held.
                ASSERT_EQ(std::memcmp(out(r, w - 1), in(sr, 639), 3), 0);
            }
            for (int x = 0; x < w; x += periods[wi]) {
                ASSERT_EQ(std::memcmp(out(h - 1, x), in(479, x * 640 / w), 3), 0);
            }
            EXPECT_EQ(std::memcmp(out(h - 1, w - 1), in(479, 639), 3), 0);
        }
    }
}

TEST(ScaleUp, ConstantColourStaysConstant) {
    std::vector<uint8_t> src(640 * 480 * 3);
    for (size_t i = 0; i < src.size(); i += 3) {
        src[i] = 17;
        src[i + 1] = 200;
        src[i + 2] = 255;
    }
    // Each weight pair sums to 256, so blending equal values must not lose even one step, 255
    // included. Width and height use different ratios here.
    const std::vector<uint8_t> dst = Scale(src, 1024, 600);
    for (size_t i = 0; i < dst.size(); i += 3) {
        ASSERT_EQ(dst[i], 17);
        ASSERT_EQ(dst[i + 1], 200);
        ASSERT_EQ(dst[i + 2], 255);
    }
}

TEST(ScaleUp, UnsupportedSizesLeaveTheDestinationUntouched) {
    const std::vector<uint8_t> src(640 * 480 * 3, 9);
    const struct {
        int srcW, srcH, dstW, dstH;
    } cases[] = {{640, 480, 700, 600},
                 {640, 480, 800, 500},
                 {640, 480, -800, 600},
                 {320, 240, 800, 600},
                 {640, 480, 0, 0}};
    for (const auto& c : cases) {
        // Sized for the largest supported output. ScaleUp is called directly because Scale would
        // try to allocate a buffer from the negative width.
        std::vector<uint8_t> dst(1280 * 960 * 3, 0xCD);
        CSnapshotImage::ScaleUp(src.data(), dst.data(), c.srcW, c.srcH, c.dstW, c.dstH);
        EXPECT_TRUE(std::all_of(dst.begin(), dst.end(), [](uint8_t b) { return b == 0xCD; }))
            << c.dstW << " x " << c.dstH;
    }
}
