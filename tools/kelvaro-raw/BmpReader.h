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

// Decodes an uncompressed 24-bit BMP file, with its rows stored bottom-up or
// top-down. Throws std::runtime_error with the reason for any other file.
BgrPicture DecodeBmp24(const std::vector<uint8_t>& file);
