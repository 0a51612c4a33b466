// Each vector kernel of the upscaler against its portable twin, byte for
// byte over the whole output buffer, on lines that mix extreme and random
// bytes. The pictures' independent reference is in SnapshotUpscalerTest.
#include "image/UpscaleKernels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/SimdLevels.h"

namespace {

// Room past a line for the bytes the kernels may read or write beyond it.
constexpr size_t kSlack = 64;

// Every seventh byte is 0 or 255, the rest are random. As 7 shares no factor with 3 or with a
// power of two, the extremes move through all channels and vector lanes. The fixed seed repeats
// the same line on each run, and the slack is filled as well.
std::vector<uint8_t> TestLine(size_t bytes, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> line(bytes + kSlack);
    for (size_t k = 0; k < line.size(); ++k) {
        const uint32_t r = random();
        line[k] = k % 7 == 0 ? (r & 1 ? 255 : 0) : static_cast<uint8_t>(r);
    }
    return line;
}

// The slack has the same known fill and is part of each comparison, so a kernel that changes it
// where its twin doesn't fails the test.
std::vector<uint8_t> Output(size_t bytes) {
    return std::vector<uint8_t>(bytes + kSlack, 0xCD);
}

// Runs each test once per vector level, with the portable kernels as the expected result. Both
// sets are fetched while the fixture is constructed, before SetUp can skip, so UpscaleKernelsFor
// must also work for a level this CPU lacks; just calling the kernels needs the instructions.
class UpscaleKernels : public ::testing::TestWithParam<SimdLevel> {
protected:
    void SetUp() override {
        if (!SimdLevelSupported(GetParam())) {
            GTEST_SKIP() << "this CPU lacks the level's instructions";
        }
    }
    const UpscaleKernelSet twin = UpscaleKernelsFor(SimdLevel::portable);
    const UpscaleKernelSet vector = UpscaleKernelsFor(GetParam());
};

}  // namespace

TEST_P(UpscaleKernels, StretchMatchesItsTwinForEveryPlannedRatio) {
    for (const SupportedRatio& ratio : kSupportedRatios) {
        const PlannedLine* line = PlannedLineFor(ratio.nIn, ratio.nOut);
        ASSERT_NE(line, nullptr);
        const std::vector<uint8_t> in = TestLine(3 * ratio.nIn, ratio.nOut);
        std::vector<uint8_t> expected = Output(3 * ratio.nOut);
        // Copied before either kernel runs, so both start from identical buffers.
        std::vector<uint8_t> actual = expected;
        twin.stretch(in.data(), expected.data(), line->plan);
        vector.stretch(in.data(), actual.data(), line->plan);
        EXPECT_EQ(actual, expected) << ratio.nIn << " -> " << ratio.nOut;
    }
}

TEST_P(UpscaleKernels, DoublingMatchesItsTwin) {
    for (const int32_t nIn : {640, 480, 48}) {
        const int32_t pixels = DoubledSourcePixels(nIn);
        const std::vector<uint8_t> in = TestLine(3 * nIn, nIn);
        // This line is as wide as a doubled row, 6 bytes per source pixel, not as wide as the
        // source. Its seed differs so that the two inputs aren't alike.
        const std::vector<uint8_t> below = TestLine(6 * nIn, nIn + 1);
        std::vector<uint8_t> expected = Output(6 * nIn);
        std::vector<uint8_t> actual = expected;
        twin.doubleRow(in.data(), expected.data(), pixels);
        vector.doubleRow(in.data(), actual.data(), pixels);
        EXPECT_EQ(actual, expected) << "doubling " << nIn;

        std::vector<uint8_t> expectedHalfway = Output(6 * nIn);
        std::vector<uint8_t> actualHalfway = expectedHalfway;
        twin.doubleRowAndHalfway(in.data(), expected.data(), below.data(), expectedHalfway.data(),
                                 pixels);
        vector.doubleRowAndHalfway(in.data(), actual.data(), below.data(), actualHalfway.data(),
                                   pixels);
        EXPECT_EQ(actual, expected) << "doubling with halfway " << nIn;
        EXPECT_EQ(actualHalfway, expectedHalfway) << "halfway " << nIn;
    }
}

TEST_P(UpscaleKernels, BlendMatchesItsTwinForEveryWeightAndLength) {
    const std::vector<uint8_t> a = TestLine(3 * kLongestLine, 1);
    const std::vector<uint8_t> b = TestLine(3 * kLongestLine, 2);
    for (const RatioTable* table : {&kFiveFourths, &kEightFifths, &kDouble}) {
        // Phase 0 is left out: it falls on a source pixel, with weights 0 and 256, so there is
        // nothing to blend.
        for (int p = 1; p < table->period; ++p) {
            // 0 and 1 bytes don't fill a vector, 31 and 33 lie on either side of a 32-byte AVX2
            // register, and 2400 is a row of 800 pixels.
            for (const size_t bytes : {size_t{0}, size_t{1}, size_t{31}, size_t{33}, size_t{2400},
                                       size_t{3 * kLongestLine}}) {
                std::vector<uint8_t> expected = Output(bytes);
                std::vector<uint8_t> actual = expected;
                const uint16_t prev = table->prevWeight[p];
                const uint16_t cur = table->curWeight[p];
                twin.blend(a.data(), b.data(), expected.data(), bytes, prev, cur);
                vector.blend(a.data(), b.data(), actual.data(), bytes, prev, cur);
                EXPECT_EQ(actual, expected) << prev << "/" << cur << " over " << bytes;
            }
        }
    }
}

// The portable level isn't listed, as it would be compared with itself. SimdLevelName supplies the
// suffix of the test names.
INSTANTIATE_TEST_SUITE_P(VectorLevels, UpscaleKernels,
                         ::testing::Values(SimdLevel::sse41, SimdLevel::avx2), SimdLevelName);
