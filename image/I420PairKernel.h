#pragma once

// The vector I420 conversion, written once over the operations of a
// register width: Ops is Sse41Ops (128 bits) or Avx2Ops (256 bits), each
// defined in the translation unit compiled for its instructions. A step
// takes Ops::kSamples chroma samples and makes twice as many pixels in each
// row of the pair.
//
// The deltas of I420Deltas.h are computed in registers, exactly (the
// exhaustive test checks every (Y, U, V)); pixels of the exceptional pairs
// are made again with the doubles.

#include <cstddef>
#include <cstdint>

#include "I420ConverterKernels.h"
#include "I420Deltas.h"

namespace {  // each kernel's translation unit has its own copy

// A lane's 16 pixels make 48 output bytes B G R B G R ..., in three chunks
// of 16: byte p of chunk k is channel (16k + p) mod 3 of pixel
// (16k + p) / 3, whose chroma sample is pixel / 2. Per step, each chunk's
// deltas are laid out in that order as two bytes, what to add and what to
// subtract (one of them 0), shuffled from three packed registers: blue's
// and green's positive parts (bytes 0-7 and 8-15 of a lane, one per
// sample), their negative parts, and red's positive then negative part.
// Each row then only spreads its luma into output order and adds and
// subtracts with unsigned saturation, which clamps to 0..255 exactly as the
// formula does.
struct OutputOrderMasks {
    int8_t luma[3][16];       // per chunk: the pixel of byte p
    int8_t blueGreen[3][16];  // per chunk: byte of the blue/green register, -1 for red
    int8_t redPositive[3][16];
    int8_t redNegative[3][16];
};

constexpr OutputOrderMasks MakeOutputOrderMasks() {
    OutputOrderMasks m{};
    for (int k = 0; k < 3; ++k) {
        for (int p = 0; p < 16; ++p) {
            const int byte = 16 * k + p;
            const int channel = byte % 3;
            const int pixel = byte / 3;
            const int sample = pixel / 2;
            m.luma[k][p] = static_cast<int8_t>(pixel);
            m.blueGreen[k][p] = static_cast<int8_t>(channel == 2 ? -1 : 8 * channel + sample);
            m.redPositive[k][p] = static_cast<int8_t>(channel == 2 ? sample : -1);
            m.redNegative[k][p] = static_cast<int8_t>(channel == 2 ? 8 + sample : -1);
        }
    }
    return m;
}

constexpr OutputOrderMasks kOutputOrder = MakeOutputOrderMasks();

template <class Ops>
struct OutputOrderRegisters {
    using V = typename Ops::V;
    V luma[3];
    V blueGreen[3];
    V redPositive[3];
    V redNegative[3];

    OutputOrderRegisters() {
        for (int k = 0; k < 3; ++k) {
            luma[k] = Ops::Broadcast(kOutputOrder.luma[k]);
            blueGreen[k] = Ops::Broadcast(kOutputOrder.blueGreen[k]);
            redPositive[k] = Ops::Broadcast(kOutputOrder.redPositive[k]);
            redNegative[k] = Ops::Broadcast(kOutputOrder.redNegative[k]);
        }
    }
};

// Green is floor(-S / 100000) = floor(floor(-S / 32) / 3125). The inner
// floor is an arithmetic shift; offset by 137 x 3125 the dividend n is
// never negative and stays under 2^20, exact as a float, and the quotient
// is a whole number or at least 1/3125 away from one. Multiplying by 1/3125
// made larger by a factor 1 + 5e-7 lifts a whole quotient over any rounding
// and a fraction by less than 2e-4, so truncation gives the floor.
constexpr int32_t kGreenOffset = 137;
constexpr float kInverseOf3125 = static_cast<float>(1.0 / 3125 * (1 + 5e-7));

template <class Ops>
typename Ops::V GreenOfLanes(typename Ops::V negS) {
    const typename Ops::V n =
        Ops::Add32(Ops::ShiftRightArithmetic32(negS, 5), Ops::Set32(kGreenOffset * 3125));
    return Ops::ToIntTruncated(Ops::Mul(Ops::ToFloat(n), Ops::SetFloat(kInverseOf3125)));
}

// The (U, V) pairs whose green depends on Y: S is a whole multiple of
// 100000 other than 0 only for these two.
constexpr int16_t kWholeGreenU = -100;
constexpr int16_t kWholeGreenV = 100;

constexpr bool OnlyTheKnownPairsHaveWholeGreen() {
    for (int u = -128; u < 128; ++u) {
        for (int v = -128; v < 128; ++v) {
            const bool known = (u == kWholeGreenU && v == kWholeGreenV) ||
                               (u == -kWholeGreenU && v == -kWholeGreenV);
            if (GreenIsWhole(u, v) != known) {
                return false;
            }
        }
    }
    return true;
}
static_assert(OnlyTheKnownPairsHaveWholeGreen(), "the exceptional (U, V) pairs changed");

template <class Ops>
typename Ops::V IsWholeGreenPair(typename Ops::V u, typename Ops::V v) {
    const auto pairIs = [&](int16_t pu, int16_t pv) {
        return Ops::And(Ops::CmpEq16(u, Ops::Set16(pu)), Ops::CmpEq16(v, Ops::Set16(pv)));
    };
    return Ops::Or(pairIs(kWholeGreenU, kWholeGreenV), pairIs(-kWholeGreenU, -kWholeGreenV));
}

// A step's deltas, a 16-bit lane per sample.
template <class Ops>
struct StepDeltas {
    using V = typename Ops::V;
    V blue;
    V green;
    V red;
    uint32_t exceptional;  // bits 2k and 2k + 1 set when sample k is exceptional
};

// Blue and red are floor(1.772 U) = 2U + floor(-0.228 U) and floor(1.402 V)
// = V + floor(0.402 V), the fractions taken with 16-bit high multiplies
// (exact for every U and V: the fractions of 1.772 U and 1.402 V stay a
// 500th away from whole numbers). -S = -(34414 U + 71414 V) is built from
// 16-bit multiply-adds as -32768 (U + 2V) - (1646 U + 5878 V).
template <class Ops>
StepDeltas<Ops> DeltasOfStep(const uint8_t* storedU, const uint8_t* storedV) {
    using V = typename Ops::V;
    const V bias = Ops::Set16(128);
    const V u = Ops::Sub16(Ops::LoadSamples(storedU), bias);
    const V v = Ops::Sub16(Ops::LoadSamples(storedV), bias);
    StepDeltas<Ops> d;
    d.blue = Ops::Add16(Ops::Add16(u, u), Ops::MulHigh16(u, Ops::Set16(-14942)));
    d.red = Ops::Add16(v, Ops::MulHigh16(v, Ops::Set16(26345)));

    const V pairs[2] = {Ops::UnpackLo16(u, v), Ops::UnpackHi16(u, v)};
    V green[2];
    for (int half = 0; half < 2; ++half) {
        const V high = Ops::MultiplyAdd16(pairs[half], Ops::SetPair16(-1, -2));
        const V low = Ops::MultiplyAdd16(pairs[half], Ops::SetPair16(-1646, -5878));
        green[half] = GreenOfLanes<Ops>(Ops::Add32(Ops::ShiftLeft32(high, 15), low));
    }
    // The unpacks split each lane's samples in halves; packing puts them back.
    d.green = Ops::Sub16(Ops::Pack32(green[0], green[1]), Ops::Set16(kGreenOffset));
    d.exceptional = Ops::MoveMask8(IsWholeGreenPair<Ops>(u, v));
    return d;
}

// A step's deltas in output byte order: what to add and what to subtract.
template <class Ops>
struct StepBytes {
    using V = typename Ops::V;
    V add[3];
    V subtract[3];
};

template <class Ops>
StepBytes<Ops> BytesOfStep(const StepDeltas<Ops>& d, const OutputOrderRegisters<Ops>& masks) {
    using V = typename Ops::V;
    const V zero = Ops::Zero();
    // Unsigned saturation keeps the positive part of each delta.
    const V blueGreenAdd = Ops::PackUs16(d.blue, d.green);
    const V blueGreenSubtract = Ops::PackUs16(Ops::Sub16(zero, d.blue), Ops::Sub16(zero, d.green));
    const V red = Ops::PackUs16(d.red, Ops::Sub16(zero, d.red));
    StepBytes<Ops> bytes;
    for (int k = 0; k < 3; ++k) {
        bytes.add[k] = Ops::Or(Ops::Shuffle8(blueGreenAdd, masks.blueGreen[k]),
                               Ops::Shuffle8(red, masks.redPositive[k]));
        bytes.subtract[k] = Ops::Or(Ops::Shuffle8(blueGreenSubtract, masks.blueGreen[k]),
                                    Ops::Shuffle8(red, masks.redNegative[k]));
    }
    return bytes;
}

template <class Ops>
void ConvertStep(const uint8_t* luma, const StepBytes<Ops>& bytes,
                 const OutputOrderRegisters<Ops>& masks, uint8_t* out) {
    using V = typename Ops::V;
    const V y = Ops::LoadLuma(luma);
    V chunks[3];
    for (int k = 0; k < 3; ++k) {
        const V spread = Ops::Shuffle8(y, masks.luma[k]);
        chunks[k] = Ops::SubSaturated8(Ops::AddSaturated8(spread, bytes.add[k]), bytes.subtract[k]);
    }
    Ops::StoreChunks(chunks, out);
}

// Makes the pixels of the step's exceptional samples again with the doubles.
void RedoExceptional(const I420RowPair& pair, size_t first, uint32_t exceptional) {
    for (size_t k = 0; exceptional != 0; ++k, exceptional >>= 2) {
        if ((exceptional & 1) == 0) {
            continue;
        }
        const size_t j = first + 2 * k;
        for (int row = 0; row < pair.rows; ++row) {
            ConvertI420RowPortable(pair.luma[row] + j, pair.u + j / 2, pair.v + j / 2, 2,
                                   pair.out[row] + 3 * j);
        }
    }
}

// The deltas of a whole chunk first, then its pixels: each pass keeps
// enough independent work in flight to hide the long arithmetic of the first.
template <class Ops>
size_t ConvertPairVector(const I420RowPair& pair) {
    constexpr size_t kPixels = 2 * Ops::kSamples;
    constexpr size_t kChunkSteps = 32;
    const OutputOrderRegisters<Ops> masks;
    StepDeltas<Ops> deltas[kChunkSteps];
    size_t j = 0;
    while (j + kPixels <= pair.width) {
        const size_t steps =
            (pair.width - j) / kPixels < kChunkSteps ? (pair.width - j) / kPixels : kChunkSteps;
        uint32_t anyExceptional = 0;
        for (size_t s = 0; s < steps; ++s) {
            const size_t at = j + s * kPixels;
            deltas[s] = DeltasOfStep<Ops>(pair.u + at / 2, pair.v + at / 2);
            anyExceptional |= deltas[s].exceptional;
        }
        for (size_t s = 0; s < steps; ++s) {
            const size_t at = j + s * kPixels;
            const StepBytes<Ops> bytes = BytesOfStep<Ops>(deltas[s], masks);
            for (int row = 0; row < pair.rows; ++row) {
                ConvertStep<Ops>(pair.luma[row] + at, bytes, masks, pair.out[row] + 3 * at);
            }
        }
        if (anyExceptional != 0) {
            for (size_t s = 0; s < steps; ++s) {
                if (deltas[s].exceptional != 0) {
                    RedoExceptional(pair, j + s * kPixels, deltas[s].exceptional);
                }
            }
        }
        j += steps * kPixels;
    }
    return j;
}

}  // namespace
