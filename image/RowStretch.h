#pragma once

// The upscaler's horizontal pass in vector groups: consecutive output
// pixels whose source pixels fit in one 16-byte load are made by two byte
// shuffles (the previous and the current sample of every output byte) and
// one weighted sum, with the weights and truncation of the plain loop.

#include <cstddef>
#include <cstdint>

#include "SnapshotUpscaler.h"

struct StretchGroup {
    uint16_t sourceByte;  // where the 16-byte load starts in the row
    uint16_t outputByte;  // where the (up to 15) output bytes go
    int8_t previous[16];  // shuffle: source byte of each output byte, -1 none
    int8_t current[16];
    uint16_t previousWeight[16];
    uint16_t currentWeight[16];
};

constexpr int kMaxStretchGroups = 320;  // supported ratios need at most 256

// Groups the first outputs of a line of nIn samples stretched to nOut;
// returns how many output pixels the groups make. The rest, near the end of
// the line where a load or a 16-byte store would leave it, are made by the
// plain loop.
int32_t BuildStretchGroups(const ScaleTap* taps, int32_t nIn, int32_t nOut, StretchGroup* groups,
                           size_t& groupCount);

#if defined(__x86_64__) || defined(__i386__)
void StretchRowAvx2(const uint8_t* in, uint8_t* out, const StretchGroup* groups, size_t count);
#endif
