#pragma once

// The upscaler's vector kernels, written once over the operations of a
// register width: Ops is Sse41RowOps (128 bits, one stretch group a step)
// or Avx2RowOps (256 bits, two groups a step), each defined in the
// translation unit compiled for its instructions.
//
// The stretch and the blend weigh a pair of bytes with one unsigned-by-
// signed multiply-add: (w0 (x0 - 128) + w1 (x1 - 128)) + 32768 = w0 x0 +
// w1 x1 when w0 + w1 = 256, and the sum never leaves 16 bits. Doubling a
// line and blending with equal weights take truncated means.

#include <cstddef>
#include <cstdint>

#include "RowBlend.h"
#include "RowStretch.h"

namespace {  // each kernel's translation unit has its own copy

template <class Ops>
typename Ops::V WeighPairs(typename Ops::V weights, typename Ops::V signedPairs) {
    const typename Ops::V sum = Ops::MultiplyAddBytes(weights, signedPairs);
    return Ops::ShiftRight16(Ops::Xor(sum, Ops::Set16(-32768)), 8);
}

// Equal weights, the middle of a doubled line or row: (a + b) >> 1 is the
// rounded-up average less the bit it rounded up.
template <class Ops>
typename Ops::V Halfway(typename Ops::V a, typename Ops::V b) {
    return Ops::Sub8(Ops::Average8(a, b), Ops::And(Ops::Xor(a, b), Ops::Set8(1)));
}

template <class Ops>
void StretchRowVector(const uint8_t* in, uint8_t* out, const StretchPlan& plan) {
    using V = typename Ops::V;
    constexpr size_t kStep = Ops::kGroupsPerStep;
    const V bias = Ops::Set8(-128);
    for (size_t g = 0; g < plan.count; g += kStep) {
        const size_t last = g + kStep - 1;
        const V source =
            Ops::Xor(Ops::Join(in + plan.sourceByte[g], in + plan.sourceByte[last]), bias);
        const V low = WeighPairs<Ops>(Ops::Load(plan.weightsLow[g]),
                                      Ops::Shuffle8(source, Ops::Load(plan.pairsLow[g])));
        const V high = WeighPairs<Ops>(Ops::Load(plan.weightsHigh[g]),
                                       Ops::Shuffle8(source, Ops::Load(plan.pairsHigh[g])));
        Ops::StoreSplit(out + plan.outputByte[g], out + plan.outputByte[last],
                        Ops::PackUs16(low, high));
    }
}

// The 30 output bytes of five doubled source pixels, in two 16-byte chunks
// (the last two bytes of the second are left for the next step): even
// output pixels from the source bytes, odd ones from the means.
struct DoublingMasks {
    int8_t fromSource[2][16];
    int8_t fromMeans[2][16];
};

constexpr DoublingMasks MakeDoublingMasks() {
    DoublingMasks m{};
    for (int chunk = 0; chunk < 2; ++chunk) {
        for (int p = 0; p < 16; ++p) {
            const int byte = 16 * chunk + p;
            const int pixel = byte / 3;
            const int8_t source = static_cast<int8_t>(pixel / 2 * 3 + byte % 3);
            const bool used = byte < 30;
            m.fromSource[chunk][p] = used && pixel % 2 == 0 ? source : -1;
            m.fromMeans[chunk][p] = used && pixel % 2 == 1 ? source : -1;
        }
    }
    return m;
}

constexpr DoublingMasks kDoubling = MakeDoublingMasks();

// A lane doubles five source pixels: its load starts at their first byte,
// the means need the three bytes after them too.
template <class Ops>
void DoubleRowVector(const uint8_t* in, uint8_t* out, int32_t pixels) {
    using V = typename Ops::V;
    constexpr int32_t kStep = 5 * static_cast<int32_t>(Ops::kGroupsPerStep);
    const V fromSource[2] = {Ops::Broadcast(kDoubling.fromSource[0]),
                             Ops::Broadcast(kDoubling.fromSource[1])};
    const V fromMeans[2] = {Ops::Broadcast(kDoubling.fromMeans[0]),
                            Ops::Broadcast(kDoubling.fromMeans[1])};
    for (int32_t x = 0; x < pixels; x += kStep) {
        const uint8_t* a = in + 3 * x;
        const V source = Ops::Join(a, a + 15);
        const V means = Halfway<Ops>(source, Ops::Join(a + 3, a + 18));
        V chunks[2];
        for (int c = 0; c < 2; ++c) {
            chunks[c] =
                Ops::Or(Ops::Shuffle8(source, fromSource[c]), Ops::Shuffle8(means, fromMeans[c]));
        }
        Ops::StoreDoubled(chunks, out + 6 * x);
    }
}

template <class Ops>
typename Ops::V Blend(typename Ops::V a, typename Ops::V b, typename Ops::V weights) {
    const typename Ops::V bias = Ops::Set8(-128);
    const typename Ops::V sa = Ops::Xor(a, bias);
    const typename Ops::V sb = Ops::Xor(b, bias);
    return Ops::PackUs16(WeighPairs<Ops>(weights, Ops::UnpackLo8(sa, sb)),
                         WeighPairs<Ops>(weights, Ops::UnpackHi8(sa, sb)));
}

// Blends whole registers of bytes and returns how many bytes it made.
template <class Ops>
size_t BlendRowsVector(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t bytes,
                       uint16_t prevWeight, uint16_t curWeight) {
    using V = typename Ops::V;
    constexpr size_t kBytes = sizeof(V);
    size_t k = 0;
    if (prevWeight == 128 && curWeight == 128) {
        for (; k + kBytes <= bytes; k += kBytes) {
            Ops::Store(out + k, Halfway<Ops>(Ops::Load(a + k), Ops::Load(b + k)));
        }
        return k;
    }
    const V weights =
        Ops::SetPair8(static_cast<uint8_t>(prevWeight), static_cast<uint8_t>(curWeight));
    for (; k + kBytes <= bytes; k += kBytes) {
        Ops::Store(out + k, Blend<Ops>(Ops::Load(a + k), Ops::Load(b + k), weights));
    }
    return k;
}

}  // namespace
