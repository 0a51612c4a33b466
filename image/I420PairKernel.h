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

namespace {  // each kernel's translation unit has its own copy

// Interleaves 16 blue, green and red bytes into 48 bytes B G R B G R ...
// A channel holds its 16 pixels even ones first: pixels 0, 2, ... 14, then
// 1, 3, ... 15. Chunk k (output bytes 16k .. 16k + 15) takes byte p from
// channel (16k + p) mod 3. Each channel is shuffled once, so that byte p
// holds the pixel the channel gives at p in whichever chunk that is; each
// chunk then selects its bytes from the three.
struct InterleaveMasks {
    int8_t shuffle[3][16];    // per channel: the pixel at byte p
    int8_t takeGreen[3][16];  // per chunk: -128 where byte p is green
    int8_t takeRed[3][16];    // per chunk: -128 where byte p is red
};

constexpr InterleaveMasks MakeInterleaveMasks() {
    InterleaveMasks m{};
    for (int k = 0; k < 3; ++k) {
        for (int p = 0; p < 16; ++p) {
            const int byte = 16 * k + p;
            const int channel = byte % 3;
            const int pixel = byte / 3;
            m.shuffle[channel][p] = static_cast<int8_t>(pixel % 2 == 0 ? pixel / 2 : 8 + pixel / 2);
            m.takeGreen[k][p] = channel == 1 ? -128 : 0;
            m.takeRed[k][p] = channel == 2 ? -128 : 0;
        }
    }
    return m;
}

constexpr InterleaveMasks kInterleave = MakeInterleaveMasks();

template <class Ops>
struct InterleaveRegisters {
    using V = typename Ops::V;
    V shuffle[3];
    V takeGreen[3];
    V takeRed[3];

    InterleaveRegisters() {
        for (int i = 0; i < 3; ++i) {
            shuffle[i] = Ops::Broadcast(kInterleave.shuffle[i]);
            takeGreen[i] = Ops::Broadcast(kInterleave.takeGreen[i]);
            takeRed[i] = Ops::Broadcast(kInterleave.takeRed[i]);
        }
    }
};

// Green and whether the pixels need the doubles, from -S in float lanes:
// -S and q x 100000 are exact (whole numbers under 2^24), so is the
// remainder r. The estimate q is off by at most one either way, leaving r in
// [-2, 100002); floor(r x 1.000005e-5) is then exactly the correction, and a
// remainder of 0 or 100000 marks a whole multiple.
template <class Ops>
void GreenOfLanes(typename Ops::F negS, typename Ops::V& green, typename Ops::V& exceptional) {
    using F = typename Ops::F;
    const F zero = Ops::SetFloat(0.0f);
    const F divisor = Ops::SetFloat(100000.0f);
    const F estimate = Ops::Floor(Ops::Mul(negS, Ops::SetFloat(1e-5f)));
    const F remainder = Ops::SubFloat(negS, Ops::Mul(estimate, divisor));
    const F correction = Ops::Floor(Ops::Mul(remainder, Ops::SetFloat(1.000005e-5f)));
    green = Ops::ToInt(Ops::AddFloat(estimate, correction));
    const F whole = Ops::OrFloat(Ops::Equal(remainder, zero), Ops::Equal(remainder, divisor));
    exceptional = Ops::FloatBits(Ops::AndNotFloat(Ops::Equal(negS, zero), whole));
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
    V exceptional[2];
    for (int half = 0; half < 2; ++half) {
        const V high = Ops::MultiplyAdd16(pairs[half], Ops::SetPair16(-1, -2));
        const V low = Ops::MultiplyAdd16(pairs[half], Ops::SetPair16(-1646, -5878));
        const V negS = Ops::Add32(Ops::ShiftLeft32(high, 15), low);
        GreenOfLanes<Ops>(Ops::ToFloat(negS), green[half], exceptional[half]);
    }
    // The unpacks split each lane's samples in halves; packing puts them back.
    d.green = Ops::Pack32(green[0], green[1]);
    d.exceptional = Ops::MoveMask8(Ops::Pack32(exceptional[0], exceptional[1]));
    return d;
}

// One channel of a step's pixels: luma plus deltas, clamped by unsigned
// saturation, even pixels first in each lane. A 16-bit lane of luma holds
// the two pixels of one sample, the even one in its low byte.
template <class Ops>
typename Ops::V Channel(typename Ops::V even, typename Ops::V odd, typename Ops::V delta) {
    return Ops::PackUs16(Ops::Add16(even, delta), Ops::Add16(odd, delta));
}

template <class Ops>
void ConvertStep(const uint8_t* luma, const StepDeltas<Ops>& d,
                 const InterleaveRegisters<Ops>& masks, uint8_t* out) {
    using V = typename Ops::V;
    const V y = Ops::LoadLuma(luma);
    const V even = Ops::And(y, Ops::Set16(0xFF));
    const V odd = Ops::ShiftRight16(y, 8);
    const V b = Ops::Shuffle8(Channel<Ops>(even, odd, d.blue), masks.shuffle[0]);
    const V g = Ops::Shuffle8(Channel<Ops>(even, odd, d.green), masks.shuffle[1]);
    const V r = Ops::Shuffle8(Channel<Ops>(even, odd, d.red), masks.shuffle[2]);
    V chunks[3];
    for (int k = 0; k < 3; ++k) {
        chunks[k] = Ops::Blend8(Ops::Blend8(b, g, masks.takeGreen[k]), r, masks.takeRed[k]);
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
    const InterleaveRegisters<Ops> masks;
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
        for (int row = 0; row < pair.rows; ++row) {
            for (size_t s = 0; s < steps; ++s) {
                const size_t at = j + s * kPixels;
                ConvertStep<Ops>(pair.luma[row] + at, deltas[s], masks, pair.out[row] + 3 * at);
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
