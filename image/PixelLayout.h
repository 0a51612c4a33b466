#pragma once

// The picture layout shared by the whole image pipeline: 3 bytes a pixel in
// the order blue, green, red; rows bottom-up (the first row in memory is the
// bottom row of the picture); every row occupies `stride` bytes, the pixel
// bytes followed by 0 to 3 filler bytes so that a row is a multiple of 4.

#include <cstdint>
#include <vector>

// A width and a height in pixels, both signed as in a BMP header.
struct PictureSize {
    int32_t cx;
    int32_t cy;
};

constexpr int kBytesPerPixel = 3;

// Row length: width x 3 rounded up to a multiple of 4, in 32-bit arithmetic;
// 0 for a width not above 0.
uint32_t RowStride(int32_t width);

// height x RowStride(width), in 32-bit arithmetic; 0 for a height not above 0.
uint32_t ImageSize(int32_t width, int32_t height);

// True when the stride and image size of the picture are exact in 32 bits,
// i.e. the two functions above don't wrap for it.
bool ImageSizeFits(int32_t width, int32_t height);

// The picture's pixels as PNG and JPEG encoders take them: rows top-down,
// red, green, blue, with no filler; width x 3 x height bytes.
std::vector<uint8_t> RgbRowsTopDown(int32_t width, int32_t height, const uint8_t* pixels);
