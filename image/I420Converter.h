#pragma once

#include <cstddef>
#include <cstdint>

// Converts an I420 payload (RawSnapshotFormat.h) of width x height pixels to
// blue-green-red rows, bottom-up, `stride` bytes apart, the filler bytes at
// the end of each row set to zero. Full-range JFIF coefficients, in IEEE
// double precision with every operation rounded in this grouping:
//   B = Y + 1.772 U,  G = (Y - 0.34414 U) - 0.71414 V,  R = Y + 1.402 V
// (U, V = stored byte - 128), then clamped to 0..255 and truncated toward
// zero. The grouping of G decides ties: (94, 28, 228) gives G 56, not 57.
// The payload must hold I420PayloadBytes(width, height) bytes.
void ConvertI420ToBgr(const uint8_t* payload, int32_t width, int32_t height, uint8_t* pixels,
                      uint32_t stride);

struct I420RowPair;
// Converts a row pair's first pixels (I420ConverterKernels.h).
using I420PairKernel = size_t (*)(const I420RowPair&);

// The same conversion two picture rows at a time (the rows that share a
// chroma row), for callers that consume rows as they are made. The kernels
// of the SIMD level active at construction serve every pair.
class I420RowConverter {
public:
    I420RowConverter(const uint8_t* payload, int32_t width, int32_t height);
    // Picture rows top (even) and top + 1, the second when it exists.
    void ConvertPair(size_t top, uint8_t* first, uint8_t* second) const;

private:
    const uint8_t* m_payload;
    size_t m_width;
    size_t m_height;
    I420PairKernel m_kernel;  // the active level's, chosen once per picture; null: portable
};
