#include "image/CpuFeatures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/SimdLevels.h"

// Where the test run knows the CPU (an emulated model), it says which level
// detection must find: the portable path must be the one taken there.
TEST(CpuFeatures, DetectsTheLevelTheRunExpects) {
    const char* expected = std::getenv("KELVARO_EXPECT_SIMD_LEVEL");
    if (expected == nullptr) {
        GTEST_SKIP() << "KELVARO_EXPECT_SIMD_LEVEL not set";
    }
    EXPECT_EQ(SimdLevelName(::testing::TestParamInfo<SimdLevel>(DetectSimdLevel(), 0)), expected);
}
