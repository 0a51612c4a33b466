#include <zlib.h>

#include <cstdlib>
#include <memory>

#include "PngEncoders.h"

namespace {

int g_level = 1;
int g_strategy = Z_DEFAULT_STRATEGY;

unsigned char* Deflate(unsigned char* data, int length, int* outLength, int) {
    z_stream stream = {};
    if (deflateInit2(&stream, g_level, Z_DEFLATED, 15, 8, g_strategy) != Z_OK) {
        return nullptr;
    }
    const uLong bound = deflateBound(&stream, static_cast<uLong>(length));
    auto* out = static_cast<unsigned char*>(std::malloc(bound));
    stream.next_in = data;
    stream.avail_in = static_cast<uInt>(length);
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(bound);
    const bool done = out != nullptr && deflate(&stream, Z_FINISH) == Z_STREAM_END;
    *outLength = static_cast<int>(stream.total_out);
    deflateEnd(&stream);
    if (!done) {
        std::free(out);
        return nullptr;
    }
    return out;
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
