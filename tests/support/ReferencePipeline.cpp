/*
 * Computes expected pixels with simple scalar code. Colour conversion works on one pixel in
 * floating point and cuts off the fraction. Scaling runs ResampleLine over the rows and then over
 * the columns, with weights from the ratio tables.
 */
#include "ReferencePipeline.h"

#include <cstddef>

#include "image/UpscaleRatios.h"

namespace {

uint8_t ClampTruncate(double x) {
    if (x > 255) {
        return 255;
    }
    if (x < 0) {
        return 0;
    }
    return static_cast<uint8_t>(x);
}

// Resamples nIn samples (3 bytes each, `step` bytes apart) into nOut.
void ResampleLine(const uint8_t* in, size_t inStep, int nIn, uint8_t* out, size_t outStep,
                  int nOut) {
    // The pair nIn, nOut must have a ratio table, as the result is dereferenced at once.
    const RatioTable& t = *FindRatioTable(nIn, nOut);
    int c = 0;
    for (int i = 0; i < nOut; ++i) {
        const int p = i % t.period;
        for (int k = 0; k < 3; ++k) {
            // Past the last sample, that sample is repeated.
            const int cur = c < nIn ? in[c * inStep + k] : in[(nIn - 1) * inStep + k];
            // A zero weight skips the read, which at c = 0 would fall before the line.
            const int prev = t.prevWeight[p] == 0 ? 0 : in[(c - 1) * inStep + k];
            // Weights count in 256ths: 100 x 64 + 200 x 192 = 44800, shifted to 175.
            out[i * outStep + k] =
                static_cast<uint8_t>((prev * t.prevWeight[p] + cur * t.curWeight[p]) >> 8);
        }
        if (t.advances[p]) {
            ++c;
        }
    }
}

}  // namespace

void ReferenceYuvToBgr(uint8_t y, uint8_t u, uint8_t v, uint8_t bgr[3]) {
    const int U = u - 128;
    const int V = v - 128;
    const double Y = y;
    // Volatile stores each step as a double, so extra precision cannot alter the truncated result.
    volatile double b = Y + 1.772 * U;
    volatile double g1 = Y - 0.34414 * U;
    volatile double g = g1 - 0.71414 * V;
    volatile double r = Y + 1.402 * V;
    bgr[0] = ClampTruncate(b);
    bgr[1] = ClampTruncate(g);
    bgr[2] = ClampTruncate(r);
}

std::vector<uint8_t> ReferenceScaleUp(const std::vector<uint8_t>& src, int srcW, int srcH, int dstW,
                                      int dstH) {
    std::vector<uint8_t> dst(static_cast<size_t>(dstW) * dstH * 3, 0);
    const size_t dstRow = static_cast<size_t>(dstW) * 3;
    for (int r = 0; r < srcH; ++r) {
        ResampleLine(src.data() + r * srcW * 3, 3, srcW, dst.data() + r * dstRow, 3, dstW);
    }
    std::vector<uint8_t> scratch(static_cast<size_t>(srcH) * 3);
    for (int x = 0; x < dstW; ++x) {
        for (int r = 0; r < srcH; ++r) {
            for (int k = 0; k < 3; ++k) {
                // The column is copied first because the resampled one overwrites it in dst.
                scratch[r * 3 + k] = dst[r * dstRow + x * 3 + k];
            }
        }
        ResampleLine(scratch.data(), 3, srcH, dst.data() + x * 3, dstRow, dstH);
    }
    return dst;
}
