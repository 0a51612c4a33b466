#pragma once

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "image/CpuFeatures.h"
#include "image/SimdLevelOverride.h"

// Every level, for tests that run each path the CPU supports.
inline auto EverySimdLevel() {
    return ::testing::Values(SimdLevel::portable, SimdLevel::sse41, SimdLevel::avx2);
}

inline std::string SimdLevelName(const ::testing::TestParamInfo<SimdLevel>& info) {
    switch (info.param) {
        case SimdLevel::portable:
            return "portable";
        case SimdLevel::sse41:
            return "sse41";
        case SimdLevel::avx2:
            return "avx2";
    }
    return "unknown";
}

// Runs the test body on one level, or skips it where the CPU lacks it.
class SimdLevelTest : public ::testing::TestWithParam<SimdLevel> {
protected:
    void SetUp() override {
        if (!SimdLevelSupported(GetParam())) {
            GTEST_SKIP() << "this CPU lacks the level's instructions";
        }
        m_level.emplace(GetParam());
    }
    void TearDown() override { m_level.reset(); }

private:
    std::optional<ScopedSimdLevel> m_level;
};
