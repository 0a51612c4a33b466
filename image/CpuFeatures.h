#pragma once

// Which vector instructions the pipeline may use, chosen once from cpuid.
// Every level gives the same bytes; only the speed differs. The levels are
// ordered: a CPU that has one has those before it.
enum class SimdLevel { portable, sse41, avx2 };

// The best level this CPU and this build support.
SimdLevel DetectSimdLevel();

// True when this CPU and this build can run `level`.
bool SimdLevelSupported(SimdLevel level);

// The level in use: the detected one unless overridden (for tests and
// benchmarks that compare the paths).
SimdLevel ActiveSimdLevel();
void OverrideSimdLevel(SimdLevel level);
void ClearSimdOverride();
