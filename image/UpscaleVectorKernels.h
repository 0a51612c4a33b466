#pragma once

// The upscaler's vector kernels (UpscaleKernels.h), written once over the
// operations of a register width: Ops is Sse41RowOps (128 bits, one stretch
// group a step) or Avx2RowOps (256 bits, two groups a step), each defined in
// the translation unit compiled for its instructions.
//
// The stretch and the blend weigh a pair of bytes with one unsigned-by-
// signed multiply-add: (w0 (x0 - 128) + w1 (x1 - 128)) + 32768 = w0 x0 +
// w1 x1 when w0 + w1 = 256, and the sum never leaves 16 bits. Doubling a
// line and blending with equal weights take truncated means.

#include <cstddef>
#include <cstdint>

#include "UpscaleKernels.h"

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

// Doubling 16 source pixels (48 bytes) makes six 16-byte output blocks. A
// register makes Ops::kGroupsPerStep consecutive blocks, a block a lane:
// each lane loads from the first source byte its block needs. Every output
// byte is the halfway of two source bytes: an even pixel's are its own byte
// twice, an odd pixel's the bytes of the two pixels it lies between.
constexpr int kDoublingBlocks = 6;
static_assert(kDoublingBlocks * 16 == 2 * 3 * kDoublingStep, "a step's blocks are its outputs");

// The source byte an output byte takes: that of its own pixel when even, the
// first of the two it averages when odd.
constexpr int SourceByteOf(int outputByte) {
    const int pixel = outputByte / 3;
    return pixel / 2 * 3 + outputByte % 3;
}

// The other byte of its halfway: the same byte when even, the next pixel's
// when odd.
constexpr int PartnerByteOf(int outputByte) {
    return SourceByteOf(outputByte) + (outputByte / 3 % 2 == 1 ? 3 : 0);
}

struct DoublingMasks {
    int32_t load[kDoublingBlocks];
    int8_t own[kDoublingBlocks][16];
    int8_t partner[kDoublingBlocks][16];
};

constexpr DoublingMasks MakeDoublingMasks() {
    DoublingMasks m{};
    for (int block = 0; block < kDoublingBlocks; ++block) {
        // The bytes of an odd pixel come before those of the even pixel
        // ahead of it: the first byte a block needs is a minimum.
        int first = SourceByteOf(16 * block);
        for (int p = 1; p < 16; ++p) {
            first = SourceByteOf(16 * block + p) < first ? SourceByteOf(16 * block + p) : first;
        }
        m.load[block] = first;
        for (int p = 0; p < 16; ++p) {
            m.own[block][p] = static_cast<int8_t>(SourceByteOf(16 * block + p) - first);
            m.partner[block][p] = static_cast<int8_t>(PartnerByteOf(16 * block + p) - first);
        }
    }
    return m;
}

constexpr DoublingMasks kDoubling = MakeDoublingMasks();

// Both bytes of every halfway lie in the lane's load.
constexpr bool LanesHoldWhatTheyTake() {
    for (int block = 0; block < kDoublingBlocks; ++block) {
        for (int p = 0; p < 16; ++p) {
            if (kDoubling.own[block][p] > 15 || kDoubling.partner[block][p] > 15) {
                return false;
            }
        }
    }
    return true;
}
static_assert(LanesHoldWhatTheyTake(), "a doubling lane takes a byte it did not load");

// The last block's load ends the furthest on.
static_assert(kDoubling.load[kDoublingBlocks - 1] + 16 <= 3 * kDoublingStep + kDoublingReadsPast,
              "the doubling kernels read further than they say");

// Doubles the first `pixels` source pixels a register at a time, handing
// each register and its output byte offset to `take`.
template <class Ops, class Take>
void ForEachDoubledRegister(const uint8_t* in, int32_t pixels, Take take) {
    using V = typename Ops::V;
    constexpr int kLanes = static_cast<int>(Ops::kGroupsPerStep);
    constexpr int kRegisters = kDoublingBlocks / kLanes;
    V own[kRegisters];
    V partner[kRegisters];
    for (int r = 0; r < kRegisters; ++r) {
        own[r] = Ops::Load(kDoubling.own[r * kLanes]);
        partner[r] = Ops::Load(kDoubling.partner[r * kLanes]);
    }
    for (int32_t x = 0; x < pixels; x += kDoublingStep) {
        const uint8_t* a = in + 3 * x;
        for (int r = 0; r < kRegisters; ++r) {
            const int block = r * kLanes;
            const V source =
                Ops::Join(a + kDoubling.load[block], a + kDoubling.load[block + kLanes - 1]);
            take(6 * x + 16 * block,
                 Halfway<Ops>(Ops::Shuffle8(source, own[r]), Ops::Shuffle8(source, partner[r])));
        }
    }
}

template <class Ops>
void DoubleRowVector(const uint8_t* in, uint8_t* out, int32_t pixels) {
    ForEachDoubledRegister<Ops>(
        in, pixels, [out](int32_t at, typename Ops::V doubled) { Ops::Store(out + at, doubled); });
}

// The halfway row is made while the doubled bytes are still in registers:
// the row below is read once and nothing is read back.
template <class Ops>
void DoubleRowAndHalfwayVector(const uint8_t* in, uint8_t* out, const uint8_t* below,
                               uint8_t* halfway, int32_t pixels) {
    ForEachDoubledRegister<Ops>(in, pixels, [=](int32_t at, typename Ops::V doubled) {
        Ops::Store(out + at, doubled);
        Ops::Store(halfway + at, Halfway<Ops>(doubled, Ops::Load(below + at)));
    });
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
