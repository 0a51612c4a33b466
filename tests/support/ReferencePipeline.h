#pragma once

#include <cstdint>
#include <vector>

// Plain, literal implementations that the image pipeline is checked against.

// The I420 conversion of one pixel: (Y, U, V) stored bytes -> B, G, R.
void ReferenceYuvToBgr(uint8_t y, uint8_t u, uint8_t v, uint8_t bgr[3]);

// The upscaler as first described: a horizontal pass row by row, then a
// vertical pass column by column through a scratch column, each walking a
// current source index with the phase tables. Returns dstW x dstH x 3 bytes.
std::vector<uint8_t> ReferenceScaleUp(const std::vector<uint8_t>& src, int srcW, int srcH, int dstW,
                                      int dstH);
