#pragma once

// One row of the I420 conversion: `width` pixels from a luma row and the
// chroma rows that serve it (sample j / 2 for pixel j), written as B, G, R
// bytes. Every kernel gives the bytes of the portable one.

#include <cstddef>
#include <cstdint>

void ConvertI420RowPortable(const uint8_t* rowY, const uint8_t* rowU, const uint8_t* rowV,
                            size_t width, uint8_t* out);

#if defined(__x86_64__) || defined(__i386__)
void ConvertI420RowAvx2(const uint8_t* rowY, const uint8_t* rowU, const uint8_t* rowV, size_t width,
                        uint8_t* out);
#endif
