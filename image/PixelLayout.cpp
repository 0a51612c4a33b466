/*
 * Works out row and image byte counts for the padded bottom-up layout and converts it to packed
 * RGB. RowStride and ImageSize wrap in 32 bits, so ImageSizeFits has to approve a size before
 * their results are relied on.
 */
#include "PixelLayout.h"

#include <cstddef>

uint32_t RowStride(int32_t width) {
    if (width <= 0) {
        return 0;
    }
    // Bits are rounded up to bytes, then to a multiple of 4: width 5 gives 127 / 8 = 15, and 15 +
    // 3 masked is 16.
    return ((static_cast<uint32_t>(width) * 24u + 7u) / 8u + 3u) & ~3u;
}

uint32_t ImageSize(int32_t width, int32_t height) {
    if (height <= 0) {
        return 0;
    }
    return static_cast<uint32_t>(height) * RowStride(width);
}

bool ImageSizeFits(int32_t width, int32_t height) {
    const uint64_t bits = width > 0 ? static_cast<uint64_t>(width) * 24u + 7u : 0;
    if (bits > UINT32_MAX) {
        return false;
    }
    const uint64_t stride = (bits / 8u + 3u) & ~uint64_t{3};
    const uint64_t rows = height > 0 ? static_cast<uint64_t>(height) : 0;
    return rows * stride <= UINT32_MAX;
}

std::vector<uint8_t> RgbRowsTopDown(int32_t width, int32_t height, const uint8_t* pixels) {
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    const uint32_t stride = RowStride(width);
    std::vector<uint8_t> rgb(rowBytes * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y) {
        // Output row 0 comes from the last row in memory. Input advances by stride and output by
        // rowBytes, which drops the filler.
        const uint8_t* in = pixels + static_cast<size_t>(height - 1 - y) * stride;
        uint8_t* out = rgb.data() + static_cast<size_t>(y) * rowBytes;
        for (size_t k = 0; k < rowBytes; k += 3) {
            out[k] = in[k + 2];
            out[k + 1] = in[k + 1];
            out[k + 2] = in[k];
        }
    }
    return rgb;
}
