// The portable kernels: the vector kernels' twins, the blend, and the
// plain loop over whole periods.
#include <utility>

#include "UpscaleKernels.h"

namespace {

constexpr int kBytesPerSample = 3;

// What the vector kernels compute for a weighted pair: the bytes biased to
// signed, weighed, then 128 x 256 added back. A missing pair reads as a
// signed 0.
uint8_t WeighPair(const uint8_t* source, const int8_t* pair, const uint8_t* weight) {
    const int first = pair[0] < 0 ? 0 : source[pair[0]] - 128;
    const int second = pair[1] < 0 ? 0 : source[pair[1]] - 128;
    return static_cast<uint8_t>((weight[0] * first + weight[1] * second + 32768) >> 8);
}

uint8_t Halfway(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>((a + b) >> 1);
}

// How far the current source pixel has moved from a period's start by
// `phase`.
constexpr int32_t AdvancesBefore(const RatioTable& table, int phase) {
    int32_t advances = 0;
    for (int p = 0; p < phase; ++p) {
        advances += table.advances[p] ? 1 : 0;
    }
    return advances;
}

// The plain loop for one ratio, a period of outputs at a time. The table is
// a compile-time constant, so every phase's source offsets and weights are
// too: the compiler unrolls the period into fixed loads, multiplies and
// shifts.
template <const RatioTable& kTable, int kPhase>
void StretchPhase(const uint8_t* in, uint8_t* out) {
    constexpr int32_t kCur = AdvancesBefore(kTable, kPhase) * kBytesPerSample;
    constexpr int kPrevWeight = kTable.prevWeight[kPhase];
    constexpr int kCurWeight = kTable.curWeight[kPhase];
    uint8_t* o = out + kPhase * kBytesPerSample;
    for (int k = 0; k < kBytesPerSample; ++k) {
        if constexpr (kPrevWeight == 0) {
            o[k] = static_cast<uint8_t>((in[kCur + k] * kCurWeight) >> 8);
        } else {
            const int prev = in[kCur - kBytesPerSample + k];
            o[k] = static_cast<uint8_t>((prev * kPrevWeight + in[kCur + k] * kCurWeight) >> 8);
        }
    }
}

template <const RatioTable& kTable, int... kPhases>
void StretchPeriod(const uint8_t* in, uint8_t* out, std::integer_sequence<int, kPhases...>) {
    (StretchPhase<kTable, kPhases>(in, out), ...);
}

// Whole periods while every source pixel they read lies inside the line;
// returns the output pixel they end at.
template <const RatioTable& kTable>
int32_t StretchPeriods(const uint8_t* in, uint8_t* out, int32_t nIn) {
    constexpr int32_t kAdvances = AdvancesBefore(kTable, kTable.period);
    constexpr int32_t kLastRead = AdvancesBefore(kTable, kTable.period - 1);
    int32_t c = 0;
    int32_t i = 0;
    for (; c + kLastRead < nIn; c += kAdvances, i += kTable.period) {
        StretchPeriod<kTable>(in + c * kBytesPerSample, out + i * kBytesPerSample,
                              std::make_integer_sequence<int, kTable.period>());
    }
    return i;
}

}  // namespace

void StretchRowPortable(const uint8_t* in, uint8_t* out, const StretchPlan& plan) {
    for (size_t g = 0; g < plan.count; ++g) {
        const uint8_t* source = in + plan.sourceByte[g];
        uint8_t* o = out + plan.outputByte[g];
        for (int k = 0; k < 8; ++k) {
            o[k] = WeighPair(source, &plan.pairsLow[g][2 * k], &plan.weightsLow[g][2 * k]);
            o[8 + k] = WeighPair(source, &plan.pairsHigh[g][2 * k], &plan.weightsHigh[g][2 * k]);
        }
    }
}

void DoubleRowPortable(const uint8_t* in, uint8_t* out, int32_t pixels) {
    for (int32_t x = 0; x < pixels; ++x) {
        const uint8_t* a = in + kBytesPerSample * x;
        uint8_t* o = out + 2 * kBytesPerSample * x;
        for (int k = 0; k < kBytesPerSample; ++k) {
            o[k] = a[k];
            o[kBytesPerSample + k] = Halfway(a[k], a[kBytesPerSample + k]);
        }
    }
}

void DoubleRowAndHalfwayPortable(const uint8_t* in, uint8_t* out, const uint8_t* below,
                                 uint8_t* halfway, int32_t pixels) {
    DoubleRowPortable(in, out, pixels);
    for (int32_t k = 0; k < 2 * kBytesPerSample * pixels; ++k) {
        halfway[k] = Halfway(out[k], below[k]);
    }
}

void BlendRowsPortable(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t bytes,
                       uint16_t prevWeight, uint16_t curWeight) {
    for (size_t k = 0; k < bytes; ++k) {
        out[k] = static_cast<uint8_t>((a[k] * prevWeight + b[k] * curWeight) >> 8);
    }
}

PeriodsKernel StretchPeriodsFor(const RatioTable& table) {
    if (&table == &kFiveFourths) {
        return &StretchPeriods<kFiveFourths>;
    }
    if (&table == &kEightFifths) {
        return &StretchPeriods<kEightFifths>;
    }
    if (&table == &kDouble) {
        return &StretchPeriods<kDouble>;
    }
    return nullptr;
}

UpscaleKernelSet UpscaleKernelsFor(SimdLevel level) {
#if defined(__x86_64__) || defined(__i386__)
    switch (level) {
        case SimdLevel::avx2:
            return {level, &StretchRowAvx2, &DoubleRowAvx2, &DoubleRowAndHalfwayAvx2,
                    &BlendRowsAvx2};
        case SimdLevel::sse41:
            return {level, &StretchRowSse41, &DoubleRowSse41, &DoubleRowAndHalfwaySse41,
                    &BlendRowsSse41};
        case SimdLevel::portable:
            break;
    }
#endif
    return {SimdLevel::portable, &StretchRowPortable, &DoubleRowPortable,
            &DoubleRowAndHalfwayPortable, &BlendRowsPortable};
}
