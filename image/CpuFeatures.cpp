/*
 * Detects the CPU's best vector level once and keeps it; a process-wide override, set and restored
 * by ScopedSimdLevel, takes precedence in ActiveSimdLevel but leaves SimdLevelSupported
 * unaffected.
 */
#include "CpuFeatures.h"

#include "SimdLevelOverride.h"

#include <atomic>

namespace {

constexpr int kNoOverride = -1;
std::atomic<int> g_override{kNoOverride};

}  // namespace

SimdLevel DetectSimdLevel() {
#if defined(__x86_64__) || defined(__i386__)
    static const SimdLevel detected = [] {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx2")) {
            return SimdLevel::avx2;
        }
        return __builtin_cpu_supports("sse4.1") ? SimdLevel::sse41 : SimdLevel::portable;
    }();
    return detected;
#else
    return SimdLevel::portable;
#endif
}

bool SimdLevelSupported(SimdLevel level) {
    return static_cast<int>(level) <= static_cast<int>(DetectSimdLevel());
}

SimdLevel ActiveSimdLevel() {
    const int forced = g_override.load(std::memory_order_relaxed);
    return forced == kNoOverride ? DetectSimdLevel() : static_cast<SimdLevel>(forced);
}

// The exchange hands back the previous override, so scopes nest, provided they end in the reverse
// order of their creation.
ScopedSimdLevel::ScopedSimdLevel(SimdLevel level)
    : m_before(g_override.exchange(static_cast<int>(level))) {}

ScopedSimdLevel::~ScopedSimdLevel() {
    g_override = m_before;
}
