#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A picture in the image layout: blue, green, red; rows bottom-up, each
// RowStride(width) bytes.
struct BgrPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rows;
};

// Decodes a PNG, a JPEG or a BMP of any depth and layout stb_image reads
// (palette, 16, 24 and 32 bits, bit fields, top-down or bottom-up); an alpha
// channel is dropped. Throws std::runtime_error with the reason, and how to
// convert, for anything else: run-length BMPs, malformed BMP headers, other
// kinds of file, pictures larger than 32768 on a side.
BgrPicture DecodePicture(const std::vector<uint8_t>& file);
