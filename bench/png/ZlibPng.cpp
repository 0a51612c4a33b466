/*
 * Builds a second private copy of stb's PNG writer that compresses through zlib, so the filter
 * forced here does not reach the other encoder's copy.
 */
#include <zlib.h>

#include <cstdlib>
#include <memory>

#include "PngEncoders.h"
#include "image/ZlibStream.h"

namespace {

// stb's compression hook has no parameter for a strategy, so ZlibPng passes both settings through
// these globals and its calls must not overlap.
int g_level = 1;
int g_strategy = Z_DEFAULT_STRATEGY;

// The last argument, stb's own quality, is ignored in favour of g_level.
unsigned char* Deflate(unsigned char* data, int length, int* outLength, int) {
    return ZlibStream(data, length, outLength, g_level, g_strategy);
}

}  // namespace

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#define STBIW_ZLIB_COMPRESS Deflate
#include <stb_image_write.h>

std::vector<uint8_t> ZlibPng(const std::vector<uint8_t>& rgb, int width, int height, int level,
                             int filter, int strategy) {
    g_level = level;
    g_strategy = strategy;
    stbi_write_force_png_filter = filter;
    int length = 0;
    const std::unique_ptr<unsigned char, decltype(&std::free)> png(
        stbi_write_png_to_mem(rgb.data(), width * 3, width, height, 3, &length), &std::free);
    return png ? std::vector<uint8_t>(png.get(), png.get() + length) : std::vector<uint8_t>();
}
