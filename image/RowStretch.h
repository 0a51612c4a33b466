#pragma once

// The upscaler's horizontal pass in vector groups: consecutive output
// pixels whose source pixels fit in one 16-byte load. Each output byte is
// made from a pair of source bytes (previous, current) and their weights by
// a byte shuffle and a multiply-add, with the weights and truncation of the
// plain loop.

#include <cstddef>
#include <cstdint>

#include "SnapshotUpscaler.h"

// The multiply-add takes signed pixels, so the kernels subtract 128 from
// every source byte and add 128 x 256 back to each sum; a weight of 256 (a
// whole source position) is taken as 128 twice on the same byte.
struct StretchGroup {
    uint16_t sourceByte;     // where the 16-byte load starts in the row
    uint16_t outputByte;     // where the (up to 15) output bytes go
    int8_t pairs[2][16];     // output bytes 0-7, 8-15: source byte pairs, -1 none
    uint8_t weights[2][16];  // the weights of those bytes
};

constexpr int kMaxStretchGroups = 320;  // supported ratios need at most 256

// Groups the first outputs of a line of nIn samples stretched to nOut;
// returns how many output pixels the groups make. The rest, near the end of
// the line where a load or a 16-byte store would leave it, are made by the
// plain loop.
int32_t BuildStretchGroups(const ScaleTap* taps, int32_t nIn, int32_t nOut, StretchGroup* groups,
                           size_t& groupCount);

#if defined(__x86_64__) || defined(__i386__)
void StretchRowSse41(const uint8_t* in, uint8_t* out, const StretchGroup* groups, size_t count);
void StretchRowAvx2(const uint8_t* in, uint8_t* out, const StretchGroup* groups, size_t count);
#endif
