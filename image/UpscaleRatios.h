#pragma once

// The upscaler's supported ratios and the fixed-ratio linear interpolation
// of one line of samples, shared by the horizontal and the vertical pass of
// CSnapshotImage::ScaleUp.
//
// Output sample i lies at source position i x nIn / nOut, between input
// samples c - 1 and c, where c is the current source index. Weights are in
// 1/256 units: out = (in[c - 1] x prev[p] + in[c] x cur[p]) >> 8 with the
// phase p = i mod P, truncated, never rounded. After each phase that is not a
// hold phase c advances by one. At phase 0 the previous weight is 0 and
// in[c - 1] is not read. Over a line c advances by exactly nIn, so at the
// last output c = nIn, one past the end: that neighbour is taken to be the
// last input sample, and the last output equals the last input.

#include <cstdint>

struct RatioTable {
    int period;
    uint16_t prevWeight[8];
    uint16_t curWeight[8];
    bool advances[8];
};

// A direction that keeps its size.
inline constexpr RatioTable kIdentity = {1, {0}, {256}, {true}};

// 4 source samples per 5 outputs.
inline constexpr RatioTable kFiveFourths = {
    5, {0, 51, 102, 154, 205}, {256, 205, 154, 102, 51}, {true, true, true, true, false}};

// 5 source samples per 8 outputs.
inline constexpr RatioTable kEightFifths = {8,
                                            {0, 96, 192, 32, 128, 224, 64, 160},
                                            {256, 160, 64, 224, 128, 32, 192, 96},
                                            {true, true, false, true, true, false, true, false}};

// 1 source sample per 2 outputs.
inline constexpr RatioTable kDouble = {2, {0, 128}, {256, 128}, {true, false}};

// Every enlargement the upscaler makes: a 640 x 480 picture's width to 800,
// 1024 or 1280 and its height to 600, 768 or 960 (the three vertical ratios
// equal the horizontal ones). Each lookup below derives from this list.
struct SupportedRatio {
    int32_t nIn;
    int32_t nOut;
    const RatioTable* table;
};

inline constexpr SupportedRatio kSupportedRatios[] = {
    {640, 800, &kFiveFourths}, {640, 1024, &kEightFifths}, {640, 1280, &kDouble},
    {480, 600, &kFiveFourths}, {480, 768, &kEightFifths},  {480, 960, &kDouble},
};
constexpr int kSupportedRatioCount = sizeof kSupportedRatios / sizeof kSupportedRatios[0];

constexpr int32_t LongestEnlargedLine() {
    int32_t longest = 0;
    for (const SupportedRatio& ratio : kSupportedRatios) {
        longest = ratio.nOut > longest ? ratio.nOut : longest;
    }
    return longest;
}
constexpr int32_t kLongestLine = LongestEnlargedLine();

// The position of the ratio in kSupportedRatios, or -1.
int FindSupportedRatio(int32_t nIn, int32_t nOut);

// The table for a line of nIn samples stretched to nOut (the identity when
// nIn equals nOut), or null.
const RatioTable* FindRatioTable(int32_t nIn, int32_t nOut);

// True when a srcW x srcH picture can be stretched to dstW x dstH.
bool CanScaleUp(int32_t srcW, int32_t srcH, int32_t dstW, int32_t dstH);

// Where output sample i of a line reads: two input indices, both inside the
// line, and their weights.
struct ScaleTap {
    int32_t prev;
    int32_t cur;
    uint16_t prevWeight;
    uint16_t curWeight;
};

// Fills taps[0 .. nOut - 1] for the table; nIn and nOut as for FindRatioTable.
void BuildScaleTaps(const RatioTable& table, int32_t nIn, int32_t nOut, ScaleTap* taps);

// A line's taps, and where its source samples are output samples of their
// own (homes[c]: the first output that is sample c itself, or -1).
struct LineTaps {
    ScaleTap taps[kLongestLine];
    int32_t homes[kLongestLine];
};

// The taps of a supported ratio or of the identity up to kLongestLine
// samples, made once, on first use.
const LineTaps& LineTapsFor(int32_t nIn, int32_t nOut);
