#include "PixelLayout.h"

uint32_t RowStride(int32_t width) {
    if (width <= 0) {
        return 0;
    }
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
