#pragma once

// The seam of the tests and benchmarks that compare the pipeline's paths:
// while one lives, every pipeline of the process runs `level` (which this
// CPU must support, SimdLevelSupported), then the level before it again.
// The programs never make one.

// CpuFeatures.h's, whose ActiveSimdLevel answers the override.
enum class SimdLevel;

class ScopedSimdLevel {
public:
    explicit ScopedSimdLevel(SimdLevel level);
    ~ScopedSimdLevel();
    ScopedSimdLevel(const ScopedSimdLevel&) = delete;
    ScopedSimdLevel& operator=(const ScopedSimdLevel&) = delete;

private:
    int m_before;
};
