#pragma once

// CSnapshotImage::ScaleUp: a picture enlarged by the supported ratios
// (UpscaleRatios.h), a row at a time.

#include <cstdint>

#include "UpscaleRatios.h"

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
