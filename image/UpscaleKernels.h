#pragma once

// The upscaler's row kernels. Each vector kernel (Sse41, Avx2) has a
// portable twin with the same contract that gives the same bytes; the
// tests hold every vector kernel to its twin.
//
// Stretch: makes each group of the plan (StretchPlan.h), all 16 bytes of a
// group in group order; a byte without a source pair comes out as 128 and is
// overwritten by a later group or by the plain loop.
//
// Doubling a line (640 -> 1280): output 2k is source pixel k and output
// 2k + 1 the truncated mean of pixels k and k + 1, which is what the plan
// computes for that ratio. The doubling kernels make the outputs of the
// first `pixels` source pixels (a multiple of kDoublingStep), reading at
// most kDoublingReadsPast bytes past them. The doubling-and-halfway kernels
// also make `halfway`, the truncated mean of the doubled row and `below`,
// over the same output bytes: the row between two doubled rows.
//
// Blend: out[k] = (a[k] x prevWeight + b[k] x curWeight) >> 8 for k < bytes,
// the weights summing to 256, neither of them 0. `out` may be `a` or `b`
// itself: each byte is read before it is written. The vertical pass.

#include <cstddef>
#include <cstdint>

#include "CpuFeatures.h"
#include "DoublingStep.h"
#include "StretchPlan.h"

using StretchKernel = void (*)(const uint8_t* in, uint8_t* out, const StretchPlan& plan);
using DoubleKernel = void (*)(const uint8_t* in, uint8_t* out, int32_t pixels);
using DoubleAndHalfwayKernel = void (*)(const uint8_t* in, uint8_t* out, const uint8_t* below,
                                        uint8_t* halfway, int32_t pixels);
using BlendKernel = void (*)(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t bytes,
                             uint16_t prevWeight, uint16_t curWeight);

void StretchRowPortable(const uint8_t* in, uint8_t* out, const StretchPlan& plan);
void DoubleRowPortable(const uint8_t* in, uint8_t* out, int32_t pixels);
void DoubleRowAndHalfwayPortable(const uint8_t* in, uint8_t* out, const uint8_t* below,
                                 uint8_t* halfway, int32_t pixels);
void BlendRowsPortable(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t bytes,
                       uint16_t prevWeight, uint16_t curWeight);

#if defined(__x86_64__) || defined(__i386__)
void StretchRowSse41(const uint8_t* in, uint8_t* out, const StretchPlan& plan);
void StretchRowAvx2(const uint8_t* in, uint8_t* out, const StretchPlan& plan);
void DoubleRowSse41(const uint8_t* in, uint8_t* out, int32_t pixels);
void DoubleRowAvx2(const uint8_t* in, uint8_t* out, int32_t pixels);
void DoubleRowAndHalfwaySse41(const uint8_t* in, uint8_t* out, const uint8_t* below,
                              uint8_t* halfway, int32_t pixels);
void DoubleRowAndHalfwayAvx2(const uint8_t* in, uint8_t* out, const uint8_t* below,
                             uint8_t* halfway, int32_t pixels);
void BlendRowsSse41(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t bytes,
                    uint16_t prevWeight, uint16_t curWeight);
void BlendRowsAvx2(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t bytes,
                   uint16_t prevWeight, uint16_t curWeight);
#endif

// The kernels of one level, chosen together.
struct UpscaleKernelSet {
    SimdLevel level;
    StretchKernel stretch;
    DoubleKernel doubleRow;
    DoubleAndHalfwayKernel doubleRowAndHalfway;
    BlendKernel blend;
};

// The set for `level`, which this build and CPU must support.
UpscaleKernelSet UpscaleKernelsFor(SimdLevel level);

// The plain loop over whole periods of a ratio, unrolled at compile time:
// stretches a line of nIn samples as far as whole periods read inside it and
// returns the output pixel they end at. Null for the identity.
using PeriodsKernel = int32_t (*)(const uint8_t* in, uint8_t* out, int32_t nIn);
PeriodsKernel StretchPeriodsFor(const RatioTable& table);
