#include "StretchPlan.h"

#include <array>
#include <climits>
#include <cstring>
#include <memory>

#include "DoublingStep.h"

namespace {

constexpr int kBytesPerSample = 3;

// Where output byte b of a line reads: the previous and the current source
// byte and their weights.
struct ByteTap {
    int32_t previous;
    int32_t current;
    uint16_t previousWeight;
    uint16_t currentWeight;
};

ByteTap TapOfByte(const ScaleTap* taps, int32_t b) {
    const ScaleTap& t = taps[b / kBytesPerSample];
    const int32_t k = b % kBytesPerSample;
    return {t.prev * kBytesPerSample + k, t.cur * kBytesPerSample + k, t.prevWeight, t.curWeight};
}

// The lowest source byte a window of output bytes reads; a previous sample
// with weight 0 is not read.
int32_t LowestSourceByte(const ScaleTap* taps, int32_t outputByte, int32_t bytes) {
    int32_t lowest = INT32_MAX;
    for (int32_t b = outputByte; b < outputByte + bytes; ++b) {
        const ByteTap t = TapOfByte(taps, b);
        const int32_t used = t.previousWeight > 0 ? t.previous : t.current;
        lowest = used < lowest ? used : lowest;
    }
    return lowest;
}

// Fills the pairs and weights of group g: `bytes` output bytes from
// `outputByte` on, their source bytes counted from `sourceByte`.
void PlanGroup(const ScaleTap* taps, int32_t outputByte, int32_t bytes, int32_t sourceByte,
               size_t g, StretchPlan& plan) {
    plan.sourceByte[g] = static_cast<uint16_t>(sourceByte);
    plan.outputByte[g] = static_cast<uint16_t>(outputByte);
    int8_t* pairs[2] = {plan.pairsLow[g], plan.pairsHigh[g]};
    uint8_t* weights[2] = {plan.weightsLow[g], plan.weightsHigh[g]};
    for (int half = 0; half < 2; ++half) {
        for (int k = 0; k < 16; ++k) {
            pairs[half][k] = -1;
            weights[half][k] = 0;
        }
    }
    for (int32_t byte = 0; byte < bytes; ++byte) {
        const ByteTap t = TapOfByte(taps, outputByte + byte);
        int8_t* pair = &pairs[byte / 8][2 * (byte % 8)];
        uint8_t* weight = &weights[byte / 8][2 * (byte % 8)];
        const int8_t current = static_cast<int8_t>(t.current - sourceByte);
        if (t.previousWeight == 0) {
            pair[0] = current;
            pair[1] = current;
            weight[0] = 128;
            weight[1] = 128;
        } else {
            pair[0] = static_cast<int8_t>(t.previous - sourceByte);
            pair[1] = current;
            weight[0] = static_cast<uint8_t>(t.previousWeight);
            weight[1] = static_cast<uint8_t>(t.currentWeight);
        }
    }
}

void CopyGroup(size_t from, size_t to, StretchPlan& plan) {
    plan.sourceByte[to] = plan.sourceByte[from];
    plan.outputByte[to] = plan.outputByte[from];
    std::memcpy(plan.pairsLow[to], plan.pairsLow[from], 16);
    std::memcpy(plan.pairsHigh[to], plan.pairsHigh[from], 16);
    std::memcpy(plan.weightsLow[to], plan.weightsLow[from], 16);
    std::memcpy(plan.weightsHigh[to], plan.weightsHigh[from], 16);
}

PlannedLine PlanLine(int32_t nIn, int32_t nOut) {
    const ScaleTap* taps = LineTapsFor(nIn, nOut).taps;
    PlannedLine line;
    line.doubled = nOut == 2 * nIn ? DoubledSourcePixels(nIn) : 0;
    line.doubledTail = line.doubled > 0 && nIn - line.doubled == kDoublingStep ? kDoublingStep : 0;
    line.grouped = PlanStretch(taps, nIn, nOut, 2 * (line.doubled + line.doubledTail), line.plan);
    return line;
}

using AllPlannedLines = std::array<PlannedLine, kSupportedRatioCount>;

std::unique_ptr<AllPlannedLines> PlanAllLines() {
    auto all = std::make_unique<AllPlannedLines>();
    for (int r = 0; r < kSupportedRatioCount; ++r) {
        (*all)[r] = PlanLine(kSupportedRatios[r].nIn, kSupportedRatios[r].nOut);
    }
    return all;
}

}  // namespace

// Groups of up to five whole output pixels whose source bytes fit in one
// load, then one group for the last 16 bytes of the line, which remakes a
// few bytes of the group before it with the same values. Loads near the end
// of the source line start early enough to stay inside it.
int32_t PlanStretch(const ScaleTap* taps, int32_t nIn, int32_t nOut, int32_t first,
                    StretchPlan& plan) {
    constexpr int32_t kWindow = 16;
    constexpr int32_t kMostPixels = 5;  // 15 output bytes
    const int32_t inBytes = nIn * kBytesPerSample;
    const int32_t outBytes = nOut * kBytesPerSample;
    plan.count = 0;
    int32_t i = first;
    // One slot stays free for the padding copy.
    while (i < nOut && inBytes >= kWindow && outBytes >= kWindow &&
           plan.count + 1 < static_cast<size_t>(kMaxStretchGroups)) {
        int32_t outputByte = i * kBytesPerSample;
        int32_t bytes = kWindow;
        if (outputByte + kWindow > outBytes) {
            outputByte = outBytes - kWindow;
        } else {
            const int32_t first = LowestSourceByte(taps, outputByte, kBytesPerSample);
            int32_t pixels = 0;
            while (pixels < kMostPixels &&
                   (taps[i + pixels].cur + 1) * kBytesPerSample - first <= kWindow) {
                ++pixels;
            }
            bytes = pixels * kBytesPerSample;
        }
        const int32_t lowest = LowestSourceByte(taps, outputByte, bytes);
        const int32_t highest = TapOfByte(taps, outputByte + bytes - 1).current;
        const int32_t sourceByte = lowest < inBytes - kWindow ? lowest : inBytes - kWindow;
        if (bytes == 0 || highest - sourceByte >= kWindow) {
            break;
        }
        PlanGroup(taps, outputByte, bytes, sourceByte, plan.count++, plan);
        i = (outputByte + bytes) / kBytesPerSample;
    }
    if (plan.count % 2 == 1) {
        CopyGroup(plan.count - 1, plan.count, plan);
    }
    return i;
}

const PlannedLine* PlannedLineFor(int32_t nIn, int32_t nOut) {
    const int r = FindSupportedRatio(nIn, nOut);
    if (r < 0) {
        return nullptr;
    }
    static const std::unique_ptr<AllPlannedLines> all = PlanAllLines();
    return &(*all)[r];
}
