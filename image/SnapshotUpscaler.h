#pragma once

// Fixed-ratio linear interpolation of one line of samples, shared by the
// horizontal and the vertical pass of CSnapshotImage::ScaleUp.
//
// Output sample i lies at source position i x nIn / nOut, between input
// samples c - 1 and c, where c is the current source index. Weights are in
// 1/256 units: out = (in[c - 1] x prev[p] + in[c] x cur[p]) >> 8 with the
// phase p = i mod P, truncated, never rounded. After each phase that is not a
// hold phase c advances by one. At phase 0 the previous weight is 0 and
// in[c - 1] is not read. Over a line c advances by exactly nIn, so at the
// last output c = nIn, one past the end: that neighbour is taken to be the
// last input sample, and the last output equals the last input.
//
// Tables exist for 640 -> 800, 1024, 1280 and 480 -> 600, 768, 960 (the
// three vertical ratios equal the horizontal ones), plus the identity for a
// direction that keeps its size.

#include <cstdint>

struct RatioTable {
    int period;
    uint16_t prevWeight[8];
    uint16_t curWeight[8];
    bool advances[8];
};

// The table for a line of nIn samples stretched to nOut, or null.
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

// Where the upscaler takes source row r (in memory order) from: a buffer,
// or rows made on demand (an I420 payload converted as it is stretched).
// Rows are asked for last first, each once.
class SourceRows {
public:
    virtual ~SourceRows() = default;
    virtual const uint8_t* Row(int32_t r) = 0;
};

// CSnapshotImage::ScaleUp with its source rows from `rows`.
void ScaleUpRows(SourceRows& rows, uint8_t* dst, int32_t srcW, int32_t srcH, int32_t dstW,
                 int32_t dstH);
