#pragma once

// Row kernels of the I420 conversion. The portable double kernel computes
// the formula itself; the delta kernel adds each chroma sample's whole-
// number deltas to luma (I420Deltas.h), pixel j taking sample j / 2, and
// clamps; the vector kernels compute the same deltas in registers. Every
// kernel gives the bytes of the double one.

#include <cstddef>
#include <cstdint>

void ConvertI420RowPortable(const uint8_t* rowY, const uint8_t* rowU, const uint8_t* rowV,
                            size_t width, uint8_t* out);

struct RowDeltas {
    const int16_t* blue;
    const int16_t* green;
    const int16_t* red;
    const uint8_t* clamp;  // clamp[value] is value clamped to 0 .. 255
};

void ConvertRowFromDeltas(const uint8_t* rowY, const RowDeltas& deltas, size_t width, uint8_t* out);

// One or two picture rows that share a chroma row.
struct I420RowPair {
    const uint8_t* luma[2];
    uint8_t* out[2];
    int rows;  // 1 or 2
    const uint8_t* u;
    const uint8_t* v;
    size_t width;
};

#if defined(__x86_64__) || defined(__i386__)
// Convert the pair's first pixels, a whole number of vector steps, and
// return how many pixels of each row they made.
size_t ConvertPairSse41(const I420RowPair& pair);
size_t ConvertPairAvx2(const I420RowPair& pair);
#endif
