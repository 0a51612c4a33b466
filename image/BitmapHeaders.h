#pragma once

// The two headers of a Windows BMP file, with the field names and widths of
// the platform's BITMAPFILEHEADER and BITMAPINFOHEADER. They are held as
// plain values; the writer serialises them field by field, little-endian.

#include <cstdint>

constexpr uint16_t kBitmapFileType = 0x4D42;  // the bytes 'B', 'M' in file order
constexpr uint32_t kBitmapFileHeaderBytes = 14;
constexpr uint32_t kBitmapInfoHeaderBytes = 40;
constexpr uint32_t kBitmapHeadersBytes = kBitmapFileHeaderBytes + kBitmapInfoHeaderBytes;
constexpr int32_t kPelsPerMeter = 2834;  // about 72 dots per inch

struct BmpFileHeader {
    uint16_t bfType;
    uint32_t bfSize;
    uint16_t bfReserved1;
    uint16_t bfReserved2;
    uint32_t bfOffBits;
};

struct BmpInfoHeader {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;  // positive: rows bottom-up
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};

struct BmpColorEntry {
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
};

// bmiColors[0] is never set or read: 24-bit pictures have no colour table.
struct BmpInfo {
    BmpInfoHeader bmiHeader;
    BmpColorEntry bmiColors[1];
};
