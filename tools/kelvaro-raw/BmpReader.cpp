#include "BmpReader.h"

#include <cstring>
#include <stdexcept>

#include "image/BitmapFile.h"
#include "image/PixelLayout.h"

namespace {

constexpr int32_t kLargestSide = 32768;

[[noreturn]] void Refuse(const std::string& reason) {
    throw std::runtime_error(reason);
}

}  // namespace

BgrPicture DecodeBmp24(const std::vector<uint8_t>& file) {
    if (file.size() < kBitmapHeadersBytes || file[0] != 'B' || file[1] != 'M') {
        Refuse("not a BMP file");
    }
    BmpFileHeader fileHeader;
    BmpInfoHeader info;
    DecodeBitmapHeaders(file.data(), fileHeader, info);
    const uint32_t pixelOffset = fileHeader.bfOffBits;
    if (info.biSize < kBitmapInfoHeaderBytes ||
        kBitmapFileHeaderBytes + info.biSize > file.size()) {
        Refuse("unsupported BMP header (an info header of at least 40 bytes is needed)");
    }
    const int32_t width = info.biWidth;
    const int32_t storedHeight = info.biHeight;
    const uint16_t bitCount = info.biBitCount;
    if (bitCount != 24) {
        Refuse("only 24-bit BMPs can be packed; this one has " + std::to_string(bitCount) +
               " bits per pixel");
    }
    if (info.biCompression != 0) {
        Refuse("only uncompressed BMPs can be packed");
    }
    const bool topDown = storedHeight < 0;
    const int64_t height = topDown ? -static_cast<int64_t>(storedHeight) : storedHeight;
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) {
        Refuse("unsupported picture size " + std::to_string(width) + " x " +
               std::to_string(storedHeight));
    }
    const uint32_t stride = RowStride(width);
    const uint64_t pixelBytes = static_cast<uint64_t>(height) * stride;
    if (pixelOffset > file.size() || file.size() - pixelOffset < pixelBytes) {
        Refuse("the BMP file ends before its pixel rows do");
    }

    BgrPicture picture;
    picture.width = width;
    picture.height = static_cast<int32_t>(height);
    picture.rows.resize(pixelBytes);
    for (int64_t r = 0; r < height; ++r) {
        const int64_t from = topDown ? height - 1 - r : r;
        std::memcpy(picture.rows.data() + r * stride, file.data() + pixelOffset + from * stride,
                    stride);
    }
    return picture;
}
