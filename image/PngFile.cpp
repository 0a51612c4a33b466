#include "PngFile.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "PixelLayout.h"
#include "base/File.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace {

// The rows top-down, red first, as PNG stores them.
std::vector<uint8_t> RgbRowsTopDown(int32_t width, int32_t height, const uint8_t* pixels) {
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    const uint32_t stride = RowStride(width);
    std::vector<uint8_t> rgb(rowBytes * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y) {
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

struct FreeWithStb {
    void operator()(unsigned char* bytes) const { STBIW_FREE(bytes); }
};

}  // namespace

// stb's writer counts in int. Its output buffer grows by doubling an int
// capacity, which overflows once the compressed stream passes 2^30 bytes;
// its fixed Huffman codes spend up to 9 bits on a byte, so the filtered
// rows (a filter byte and 3 bytes a pixel each) must stay below 8/9 of
// that: 900 MiB, with room for the headers. Its filter choice sums a whole
// row's bytes (each up to 128) in an int: a row stays below 2^24 bytes.
constexpr uint64_t kMostFilteredBytes = uint64_t{900} << 20;
constexpr uint64_t kMostRowBytes = (uint64_t{1} << 24) - 1;

bool FitsPng(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) {
        return false;
    }
    const uint64_t row = uint64_t{static_cast<uint32_t>(width)} * 3 + 1;
    return row <= kMostRowBytes && row * static_cast<uint32_t>(height) <= kMostFilteredBytes;
}

void WritePngFile(CFile& file, int32_t width, int32_t height, const uint8_t* pixels) {
    const std::vector<uint8_t> rgb = RgbRowsTopDown(width, height, pixels);
    int length = 0;
    const std::unique_ptr<unsigned char, FreeWithStb> png(
        stbi_write_png_to_mem(rgb.data(), width * 3, width, height, 3, &length));
    if (!png || length <= 0) {
        throw std::bad_alloc();  // the encoder fails only when an allocation does
    }
    file.Write(png.get(), static_cast<uint32_t>(length));
}
