#pragma once

// The upscaler's horizontal pass in vector groups: consecutive output
// pixels whose source pixels fit in one 16-byte load. Each output byte is
// made from a pair of source bytes (previous, current) and their weights by
// a byte shuffle and a multiply-add, with the weights and truncation of the
// plain loop.

#include <cstddef>
#include <cstdint>

#include "UpscaleRatios.h"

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

// How a line is stretched by the vector kernels: doubled by its own kernel
// first where the ratio is 2, then the plan's groups, up to output pixel
// `grouped`; the taps make the rest.
struct PlannedLine {
    int32_t doubled;      // source pixels doubled where they lie
    int32_t doubledTail;  // then the last source pixels, from a padded copy
    StretchPlan plan;
    int32_t grouped;
};

// The plan of a supported ratio, made once, on first use; null for any
// other pair of lengths.
const PlannedLine* PlannedLineFor(int32_t nIn, int32_t nOut);
