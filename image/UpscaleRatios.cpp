/*
 * Finds the weight table for a pair of lengths and expands it into one tap per output sample.
 * Lookups search a single list of ratios, and a ratio's position there is also its index in the
 * cached lines, with the identity in the slot after them. The cache is built whole on the first
 * request and handed out by reference.
 */
#include "UpscaleRatios.h"

#include <array>
#include <memory>

namespace {

LineTaps MakeLineTaps(const RatioTable& table, int32_t nIn, int32_t nOut) {
    LineTaps line;
    BuildScaleTaps(table, nIn, nOut, line.taps);
    for (int32_t c = 0; c < nIn; ++c) {
        line.homes[c] = -1;
    }
    for (int32_t i = 0; i < nOut; ++i) {
        const ScaleTap& t = line.taps[i];
        // A previous weight of 0 means the output is the source sample itself. For 640 to 800,
        // outputs 0, 5 and 10 are samples 0, 4 and 8, so homes[4] is 5 while homes[1] stays -1.
        if (t.prevWeight == 0 && line.homes[t.cur] < 0) {
            line.homes[t.cur] = i;
        }
    }
    return line;
}

// One entry per supported ratio, then the identity, whose taps are the same
// for every length: the longest line's serve them all.
using AllLineTaps = std::array<LineTaps, kSupportedRatioCount + 1>;

std::unique_ptr<AllLineTaps> MakeAllLineTaps() {
    auto all = std::make_unique<AllLineTaps>();
    for (int r = 0; r < kSupportedRatioCount; ++r) {
        const SupportedRatio& ratio = kSupportedRatios[r];
        (*all)[r] = MakeLineTaps(*ratio.table, ratio.nIn, ratio.nOut);
    }
    (*all)[kSupportedRatioCount] = MakeLineTaps(kIdentity, kLongestLine, kLongestLine);
    return all;
}

}  // namespace

int FindSupportedRatio(int32_t nIn, int32_t nOut) {
    for (int r = 0; r < kSupportedRatioCount; ++r) {
        if (kSupportedRatios[r].nIn == nIn && kSupportedRatios[r].nOut == nOut) {
            return r;
        }
    }
    return -1;
}

const RatioTable* FindRatioTable(int32_t nIn, int32_t nOut) {
    // Comes before the equality test, so that 0 to 0 gives null and not the identity.
    if (nIn <= 0) {
        return nullptr;
    }
    if (nIn == nOut) {
        return &kIdentity;
    }
    const int r = FindSupportedRatio(nIn, nOut);
    return r >= 0 ? kSupportedRatios[r].table : nullptr;
}

bool CanScaleUp(int32_t srcW, int32_t srcH, int32_t dstW, int32_t dstH) {
    // Each direction is looked up by itself, so the two ratios may differ: 640 x 480 to 800 x 480
    // passes.
    return FindRatioTable(srcW, dstW) != nullptr && FindRatioTable(srcH, dstH) != nullptr;
}

void BuildScaleTaps(const RatioTable& table, int32_t nIn, int32_t nOut, ScaleTap* taps) {
    int32_t c = 0;
    int p = 0;  // i mod period, counted rather than divided
    for (int32_t i = 0; i < nOut; ++i) {
        ScaleTap& t = taps[i];
        t.prev = c > 0 ? c - 1 : 0;  // weight 0 at phase 0: not read
        // The clamp matters at a line's end: for 640 to 800, output 799 has c = 640, so prev and
        // cur are both 639 and the weights 205 and 51 give that sample unchanged.
        t.cur = c < nIn ? c : nIn - 1;
        t.prevWeight = table.prevWeight[p];
        t.curWeight = table.curWeight[p];
        if (table.advances[p]) {
            ++c;
        }
        p = p + 1 == table.period ? 0 : p + 1;
    }
}

const LineTaps& LineTapsFor(int32_t nIn, int32_t nOut) {
    static const std::unique_ptr<AllLineTaps> all = MakeAllLineTaps();
    // The pair must be a listed ratio or two equal lengths, since a failed search returns -1,
    // which is no index into the array.
    const int r = nIn == nOut ? kSupportedRatioCount : FindSupportedRatio(nIn, nOut);
    return (*all)[r];
}
