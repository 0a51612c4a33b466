#include "PngFile.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include <zlib.h>

#include "PixelLayout.h"
#include "ZlibStream.h"
#include "base/File.h"

namespace {

// stb's writer frames the PNG and picks each row's filter; zlib compresses
// the rows, run-length only (matches at distance 1: a filtered row of a
// natural picture yields little else), which measured smaller and five
// times faster than stb's own deflate and zlib's default strategy at its
// fastest level alike (make bench).
constexpr int kDeflateLevel = 1;

// stb's compressor hook.
unsigned char* DeflateWithZlib(unsigned char* data, int length, int* outLength, int) {
    return ZlibStream(data, length, outLength, kDeflateLevel, Z_RLE);
}

}  // namespace

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#define STBIW_ZLIB_COMPRESS DeflateWithZlib
#include <stb_image_write.h>

namespace {

struct FreeWithStb {
    void operator()(unsigned char* bytes) const { STBIW_FREE(bytes); }
};

}  // namespace

// stb's writer counts in int: the filtered rows (a filter byte and 3 bytes
// a pixel each), zlib's stream of them (at most a thousandth larger) and
// the file around it must stay below 2^31 bytes; 900 MiB of rows leaves
// room. Its filter choice sums a whole row's bytes (each up to 128) in an
// int: a row stays below 2^24 bytes.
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
        throw std::bad_alloc();  // the encoder fails only when memory runs out
    }
    file.Write(png.get(), static_cast<uint32_t>(length));
}
