#pragma once

// out[k] = (a[k] x prevWeight + b[k] x curWeight) >> 8 for k < bytes, the
// weights summing to 256, neither of them 0. `out` may be `a` or `b` itself:
// each byte is read before it is written. The vertical pass of the upscaler.

#include <cstddef>
#include <cstdint>

void BlendRowsPortable(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t bytes,
                       uint16_t prevWeight, uint16_t curWeight);

#if defined(__x86_64__) || defined(__i386__)
void BlendRowsSse41(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t bytes,
                    uint16_t prevWeight, uint16_t curWeight);
void BlendRowsAvx2(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t bytes,
                   uint16_t prevWeight, uint16_t curWeight);
#endif
