#pragma once

// Row kernels of the I420 conversion. The portable double kernel computes
// the formula itself; the delta kernels add each chroma sample's whole-
// number deltas to luma (I420Deltas.h), pixel j taking sample j / 2, and
// clamp. Every kernel gives the bytes of the double one.

#include <cstddef>
#include <cstdint>

void ConvertI420RowPortable(const uint8_t* rowY, const uint8_t* rowU, const uint8_t* rowV,
                            size_t width, uint8_t* out);

struct RowDeltas {
    const int16_t* blue;
    const int16_t* green;
    const int16_t* red;
};

void ConvertRowFromDeltas(const uint8_t* rowY, const RowDeltas& deltas, size_t width, uint8_t* out);

#if defined(__x86_64__) || defined(__i386__)
void ConvertRowFromDeltasAvx2(const uint8_t* rowY, const RowDeltas& deltas, size_t width,
                              uint8_t* out);
#endif
