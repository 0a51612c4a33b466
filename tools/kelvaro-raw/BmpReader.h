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

// Decodes an uncompressed BMP of 24 bits, or of 32 bits with the fourth byte
// (alpha or unused) ignored, its rows stored bottom-up or top-down. Throws
// std::runtime_error with the reason, and how to convert, for any other.
BgrPicture DecodeBmp(const std::vector<uint8_t>& file);
