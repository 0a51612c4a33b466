/*
 * Turns the bytes of a BMP file into a picture of packed blue, green and red rows, bottom row
 * first. DecodeBmp checks the signature, the header sizes, the pixel offset, the pixel layout and
 * the dimensions in that order, since later checks rely on values that earlier ones have bounded.
 * Only then does it allocate the rows and copy the pixels. A failed check throws through Refuse,
 * so the caller gets a whole picture or a reason.
 */
#include "BmpReader.h"

#include <cstring>
#include <stdexcept>

#include "image/BitmapFile.h"
#include "image/LittleEndian.h"
#include "image/PixelLayout.h"

namespace {

constexpr int32_t kLargestSide = 32768;
constexpr uint32_t kUncompressed = 0;  // BI_RGB
constexpr uint32_t kBitFields = 3;     // BI_BITFIELDS: colour masks after the info header
constexpr uint32_t kRedMask = 0x00FF0000;
constexpr uint32_t kGreenMask = 0x0000FF00;
constexpr uint32_t kBlueMask = 0x000000FF;

const char kHowToConvert[] =
    "; save it as an uncompressed 24-bit or 32-bit BMP first (ImageMagick: "
    "magick IN -type TrueColor BMP3:OUT.bmp)";

[[noreturn]] void Refuse(const std::string& reason) {
    throw std::runtime_error(reason);
}

// The masks of a 32-bit BI_BITFIELDS file: right after a 40-byte info
// header, or inside a longer (V4, V5) one, at the same place either way.
bool HasBgrMasks(const std::vector<uint8_t>& file) {
    const size_t at = kBitmapHeadersBytes;
    if (file.size() < at + 12) {
        return false;
    }
    // Only the three colour masks are compared; an alpha mask, where the file has one, doesn't
    // affect the answer.
    return LoadLe32(&file[at]) == kRedMask && LoadLe32(&file[at + 4]) == kGreenMask &&
           LoadLe32(&file[at + 8]) == kBlueMask;
}

// 24 bits, or 32 with blue, green and red in the low three bytes (the
// fourth, alpha or unused, is ignored); anything else is refused.
int BytesPerPixel(const BmpInfoHeader& info, const std::vector<uint8_t>& file) {
    if (info.biBitCount != 24 && info.biBitCount != 32) {
        Refuse("only 24-bit and 32-bit BMPs can be packed; this one has " +
               std::to_string(info.biBitCount) + " bits per pixel" + kHowToConvert);
    }
    const bool plain = info.biCompression == kUncompressed;
    // Masks are accepted for 32 bits only, so a 24-bit file that claims BI_BITFIELDS is refused as
    // not uncompressed.
    const bool masked = info.biBitCount == 32 && info.biCompression == kBitFields;
    if (!plain && !masked) {
        Refuse(std::string("only uncompressed BMPs can be packed") + kHowToConvert);
    }
    if (masked && !HasBgrMasks(file)) {
        Refuse(std::string("only BMPs with blue, green and red bytes in that order can be packed") +
               kHowToConvert);
    }
    return info.biBitCount / 8;
}

}  // namespace

BgrPicture DecodeBmp(const std::vector<uint8_t>& file) {
    // The length is tested first, so that the two signature bytes and the headers can be read from
    // a short or empty file's vector.
    if (file.size() < kBitmapHeadersBytes || file[0] != 'B' || file[1] != 'M') {
        Refuse("not a BMP file");
    }
    BmpFileHeader fileHeader;
    BmpInfoHeader info;
    DecodeBitmapHeaders(file.data(), fileHeader, info);
    const uint32_t pixelOffset = fileHeader.bfOffBits;
    // Counted in 64 bits: 14 + a biSize near 2^32 wraps in 32.
    const uint64_t headersEnd = uint64_t{kBitmapFileHeaderBytes} + info.biSize;
    if (info.biSize < kBitmapInfoHeaderBytes || headersEnd > file.size()) {
        Refuse(
            "unsupported BMP header (an info header of at least 40 bytes, within the file, "
            "is needed; this one says " +
            std::to_string(info.biSize) + " bytes)");
    }
    if (pixelOffset < headersEnd) {
        Refuse("the BMP's pixel rows would start at byte " + std::to_string(pixelOffset) +
               ", inside its own headers, which end at byte " + std::to_string(headersEnd));
    }
    const int bytesPerPixel = BytesPerPixel(info, file);
    const int32_t width = info.biWidth;
    const int32_t storedHeight = info.biHeight;
    const bool topDown = storedHeight < 0;
    // Widened before the sign is changed: -2147483648 has no positive 32-bit counterpart, but
    // becomes 2147483648 here and is then refused as too large.
    const int64_t height = topDown ? -static_cast<int64_t>(storedHeight) : storedHeight;
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) {
        Refuse("unsupported picture size " + std::to_string(width) + " x " +
               std::to_string(storedHeight));
    }
    // Stored rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes, and (15
    // + 3) / 4 * 4 gives 16.
    const uint64_t storedStride = (static_cast<uint64_t>(width) * bytesPerPixel + 3) / 4 * 4;
    // At the largest size, 32768 rows of 131072 bytes make 2^32, one more than 32 bits hold.
    const uint64_t storedBytes = static_cast<uint64_t>(height) * storedStride;
    // The offset is compared first, because the unsigned subtraction would wrap for an offset past
    // the end.
    if (pixelOffset > file.size() || file.size() - pixelOffset < storedBytes) {
        Refuse("the BMP file ends before its pixel rows do");
    }

    BgrPicture picture;
    picture.width = width;
    picture.height = static_cast<int32_t>(height);
    const uint32_t stride = RowStride(width);
    // Zero filling settles the padding bytes at each row's end, which the copy below doesn't
    // write.
    picture.rows.assign(static_cast<size_t>(height) * stride, 0);
    for (int64_t r = 0; r < height; ++r) {
        // Row 0 of the result is the bottom one: in a top-down file of 480 rows it comes from
        // stored row 479.
        const int64_t from = topDown ? height - 1 - r : r;
        const uint8_t* in = file.data() + pixelOffset + from * storedStride;
        uint8_t* out = picture.rows.data() + r * stride;
        for (int32_t x = 0; x < width; ++x) {
            std::memcpy(out + 3 * x, in + bytesPerPixel * x, 3);
        }
    }
    return picture;
}
