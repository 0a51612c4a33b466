/*
 * Computes each pixel of a synthetic picture from its position alone, the first matching region
 * winning, and writes the pixels into a bottom-up buffer whose row padding stays zero.
 */
#include "image/TestCard.h"

#include <cstddef>

#include "image/PixelLayout.h"

namespace {

struct Bgr {
    uint8_t b, g, r;
};

Bgr CardPixel(int x, int y, int w, int h) {
    static const Bgr kBars[] = {{255, 255, 255}, {0, 255, 255}, {255, 255, 0}, {0, 255, 0},
                                {255, 0, 255},   {0, 0, 255},   {255, 0, 0},   {0, 0, 0}};
    if (x < w / 10 && y < h / 10) {
        return {0, 0, 255};  // top-left corner mark
    }
    if (x % 32 == 0 || y % 32 == 0) {
        return {128, 128, 128};
    }
    if (y < h / 2) {
        // x stays below w, so the index ends at 7: at w = 640 each bar is 80 wide and x = 639
        // gives 7.
        return kBars[x * 8 / w];
    }
    // Dividing by w - 1 lets the last column reach 255; a one-pixel-wide card divides by 1 instead
    // of 0.
    const uint8_t ramp = static_cast<uint8_t>(x * 255 / (w > 1 ? w - 1 : 1));
    if (y < h * 3 / 4) {
        return {ramp, ramp, ramp};
    }
    return {static_cast<uint8_t>(255 - ramp), static_cast<uint8_t>(y * 255 / h), ramp};
}

}  // namespace

std::vector<uint8_t> TestCardRows(int w, int h) {
    const uint32_t stride = RowStride(w);
    std::vector<uint8_t> rows(ImageSize(w, h), 0);
    for (int row = 0; row < h; ++row) {
        // Buffer row 0 is the picture's bottom line: with h = 480 it takes y = 479.
        const int y = h - 1 - row;
        uint8_t* out = rows.data() + static_cast<size_t>(row) * stride;
        for (int x = 0; x < w; ++x) {
            const Bgr p = CardPixel(x, y, w, h);
            *out++ = p.b;
            *out++ = p.g;
            *out++ = p.r;
        }
    }
    return rows;
}
