#pragma once

// Which vector instructions the pipeline may use, chosen once from cpuid.
// Every level gives the same bytes; only the speed differs.
enum class SimdLevel { portable, avx2 };

// The best level this CPU and this build support.
SimdLevel DetectSimdLevel();

// The level in use: the detected one unless overridden (for tests and
// benchmarks that compare the paths).
SimdLevel ActiveSimdLevel();
void OverrideSimdLevel(SimdLevel level);
void ClearSimdOverride();
