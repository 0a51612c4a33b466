#include <gtest/gtest.h>

#include <vector>

#include "image/CpuFeatures.h"
#include "image/I420Converter.h"
#include "support/ReferencePipeline.h"
#include "support/SimdLevels.h"

namespace {

// Converts every (Y, U, V) combination with the active kernel and compares
// it with the reference. One chroma sample serves a 2 x 2 block, so a picture
// 2 x 65536 blocks wide covers every (U, V) with four Y values at a time;
// 64 such pictures cover all Y.
int CountMismatches() {
    constexpr size_t kBlocks = 65536;
    constexpr size_t kWidth = 2 * kBlocks;
    constexpr size_t kHeight = 2;
    std::vector<uint8_t> payload(kWidth * kHeight * 3 / 2);
    uint8_t* planeU = payload.data() + kWidth * kHeight;
    uint8_t* planeV = planeU + kBlocks;
    for (size_t block = 0; block < kBlocks; ++block) {
        planeU[block] = static_cast<uint8_t>(block >> 8);
        planeV[block] = static_cast<uint8_t>(block & 0xFF);
    }
    const uint32_t stride = kWidth * 3;
    std::vector<uint8_t> pixels(stride * kHeight);
    int mismatches = 0;
    for (int pass = 0; pass < 64; ++pass) {
        for (size_t block = 0; block < kBlocks; ++block) {
            for (size_t k = 0; k < 4; ++k) {
                payload[(k / 2) * kWidth + 2 * block + (k % 2)] =
                    static_cast<uint8_t>(4 * pass + k);
            }
        }
        ConvertI420ToBgr(payload.data(), kWidth, kHeight, pixels.data(), stride);
        for (size_t row = 0; row < kHeight; ++row) {
            const uint8_t* out = pixels.data() + (kHeight - 1 - row) * stride;
            for (size_t x = 0; x < kWidth; ++x) {
                uint8_t expected[3];
                ReferenceYuvToBgr(payload[row * kWidth + x], planeU[x / 2], planeV[x / 2],
                                  expected);
                const uint8_t* got = out + 3 * x;
                if (got[0] != expected[0] || got[1] != expected[1] || got[2] != expected[2]) {
                    ++mismatches;
                }
            }
        }
    }
    return mismatches;
}

}  // namespace

class I420Exhaustive : public SimdLevelTest {};

TEST_P(I420Exhaustive, KernelEqualsTheReferenceForAllYuv) {
    EXPECT_EQ(CountMismatches(), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, I420Exhaustive, EverySimdLevel(), SimdLevelName);
