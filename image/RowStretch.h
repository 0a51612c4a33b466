#pragma once

// The upscaler's horizontal pass in vector groups: consecutive output
// pixels whose source pixels fit in one 16-byte load. Each output byte is
// made from a pair of source bytes (previous, current) and their weights by
// a byte shuffle and a multiply-add, with the weights and truncation of the
// plain loop.

#include <cstddef>
#include <cstdint>

#include "SnapshotUpscaler.h"

constexpr int kMaxStretchGroups = 320;  // supported ratios need at most 256

// The groups of a line, each array indexed by group, so that a wide
// register loads the same field of two neighbouring groups at once. An odd
// count is padded with a copy of the last group, which stores the same
// bytes again.
//
// The multiply-add takes signed pixels, so the kernels subtract 128 from
// every source byte and add 128 x 256 back to each sum; a weight of 256 (a
// whole source position) is taken as 128 twice on the same byte.
struct StretchPlan {
    size_t count = 0;
    uint16_t sourceByte[kMaxStretchGroups];  // where the 16-byte load starts
    uint16_t outputByte[kMaxStretchGroups];  // where the (up to 15) bytes go
    // Output bytes 0-7 (low) and 8-15 (high): source byte pairs, -1 none,
    // and their weights.
    int8_t pairsLow[kMaxStretchGroups][16];
    int8_t pairsHigh[kMaxStretchGroups][16];
    uint8_t weightsLow[kMaxStretchGroups][16];
    uint8_t weightsHigh[kMaxStretchGroups][16];
};

// Plans the outputs of a line of nIn samples stretched to nOut from output
// pixel `first` on; returns the output pixel the groups end at. The rest, if
// a line is too short for a load, are made by the plain loop.
int32_t PlanStretch(const ScaleTap* taps, int32_t nIn, int32_t nOut, int32_t first,
                    StretchPlan& plan);

// Doubling a line (640 -> 1280): output 2k is source pixel k and output
// 2k + 1 the truncated mean of pixels k and k + 1, which is what the plan
// computes for that ratio. The doubling kernels make the outputs of the
// first `pixels` source pixels (a multiple of kDoublingStep), reading at
// most kDoublingReadsPast bytes past them.
constexpr int32_t kDoublingStep = 16;
constexpr int32_t kDoublingReadsPast = 7;

// How many source pixels of a line the kernels can double where they lie.
constexpr int32_t DoubledSourcePixels(int32_t nIn) {
    return nIn * 3 < kDoublingReadsPast
               ? 0
               : (nIn * 3 - kDoublingReadsPast) / (3 * kDoublingStep) * kDoublingStep;
}

#if defined(__x86_64__) || defined(__i386__)
void StretchRowSse41(const uint8_t* in, uint8_t* out, const StretchPlan& plan);
void StretchRowAvx2(const uint8_t* in, uint8_t* out, const StretchPlan& plan);
void DoubleRowSse41(const uint8_t* in, uint8_t* out, int32_t pixels);
void DoubleRowAvx2(const uint8_t* in, uint8_t* out, int32_t pixels);
// Also makes `halfway`, the truncated mean of the doubled row and `below`,
// over the same output bytes: the row between two doubled rows.
void DoubleRowAndHalfwaySse41(const uint8_t* in, uint8_t* out, const uint8_t* below,
                              uint8_t* halfway, int32_t pixels);
void DoubleRowAndHalfwayAvx2(const uint8_t* in, uint8_t* out, const uint8_t* below,
                             uint8_t* halfway, int32_t pixels);
#endif
