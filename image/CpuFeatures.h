#pragma once

// Which vector instructions the pipeline may use, chosen once from cpuid.
// Every level gives the same bytes; only the speed differs. The levels are
// ordered: a CPU that has one has those before it.
enum class SimdLevel { portable, sse41, avx2 };

// The best level this CPU and this build support.
SimdLevel DetectSimdLevel();

// True when this CPU and this build can run `level`.
bool SimdLevelSupported(SimdLevel level);

// The level in use: the detected one, unless a ScopedSimdLevel
// (SimdLevelOverride.h) chooses another.
SimdLevel ActiveSimdLevel();

// The one of three implementations that suits the active level.
template <class Function>
Function ForActiveLevel(Function portable, Function sse41, Function avx2) {
    switch (ActiveSimdLevel()) {
        case SimdLevel::avx2:
            return avx2;
        case SimdLevel::sse41:
            return sse41;
        case SimdLevel::portable:
            break;
    }
    return portable;
}
