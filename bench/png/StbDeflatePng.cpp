/*
 * Builds a private copy of stb's PNG writer with its built-in compressor, and copies the malloc'd
 * result into a vector, empty when encoding fails.
 */
#include <cstdlib>
#include <memory>

#include "PngEncoders.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

std::vector<uint8_t> StbDeflatePng(const std::vector<uint8_t>& rgb, int width, int height) {
    int length = 0;
    const std::unique_ptr<unsigned char, decltype(&std::free)> png(
        stbi_write_png_to_mem(rgb.data(), width * 3, width, height, 3, &length), &std::free);
    return png ? std::vector<uint8_t>(png.get(), png.get() + length) : std::vector<uint8_t>();
}
