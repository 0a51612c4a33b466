#include "JpegFile.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <vector>

#include "ExifWriter.h"
#include "PixelLayout.h"
#include "base/File.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace {

// The encoder's output, gathered: stb hands it over in small pieces, and a
// failed write must not leave half a file behind a CFileException thrown
// through stb's C frames.
void Gather(void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(context);
    const auto* piece = static_cast<const uint8_t*>(data);
    bytes->insert(bytes->end(), piece, piece + size);
}

constexpr int32_t kMostJpegSide = 65535;

// stb's file starts with the start of image and its 18-byte JFIF APP0,
// which end at byte 20.
constexpr uint8_t kStbHead[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0};
constexpr size_t kStbApp0End = 20;

// The start of image, then an APP1 segment of "Exif\0\0" and the TIFF
// structure: its length counts itself, not the marker.
std::vector<uint8_t> ExifHead(const PictureFacts& facts, int32_t width, int32_t height) {
    const std::vector<uint8_t> tiff = ExifTiff(facts, width, height, ExifOf::kJpeg);
    const size_t length = 2 + 6 + tiff.size();
    std::vector<uint8_t> head = {0xFF,
                                 0xD8,
                                 0xFF,
                                 0xE1,
                                 static_cast<uint8_t>(length >> 8),
                                 static_cast<uint8_t>(length),
                                 'E',
                                 'x',
                                 'i',
                                 'f',
                                 0,
                                 0};
    head.insert(head.end(), tiff.begin(), tiff.end());
    return head;
}

bool StartsAsStbWrites(const std::vector<uint8_t>& jpeg) {
    return jpeg.size() > kStbApp0End &&
           std::equal(std::begin(kStbHead), std::end(kStbHead), jpeg.begin());
}

void WriteInPieces(CFile& file, const uint8_t* bytes, size_t size) {
    constexpr size_t kPiece = size_t{1} << 30;
    for (size_t at = 0; at < size; at += kPiece) {
        const size_t length = std::min(kPiece, size - at);
        file.Write(bytes + at, static_cast<uint32_t>(length));
    }
}
// stb's encoder finds a pixel at row * width * 3 + column * 3, in int: the
// whole picture's bytes must stay below 2^31. Its other ints count blocks
// and bits, well inside that.
constexpr uint64_t kMostJpegPictureBytes = (uint64_t{1} << 31) - 1;

}  // namespace

bool FitsJpeg(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 || width > kMostJpegSide || height > kMostJpegSide) {
        return false;
    }
    return uint64_t{static_cast<uint32_t>(width)} * 3 * static_cast<uint32_t>(height) <=
           kMostJpegPictureBytes;
}

void WriteJpegFile(CFile& file, int32_t width, int32_t height, const uint8_t* pixels, int quality,
                   const PictureFacts& facts) {
    const std::vector<uint8_t> rgb = RgbRowsTopDown(width, height, pixels);
    std::vector<uint8_t> jpeg;
    if (!stbi_write_jpg_to_func(&Gather, &jpeg, width, height, 3, rgb.data(), quality) ||
        jpeg.empty()) {
        throw std::bad_alloc();  // the encoder fails only when memory runs out
    }
    if (!facts.Any() || !StartsAsStbWrites(jpeg)) {
        WriteInPieces(file, jpeg.data(), jpeg.size());
        return;
    }
    const std::vector<uint8_t> head = ExifHead(facts, width, height);
    file.Write(head.data(), static_cast<uint32_t>(head.size()));
    WriteInPieces(file, jpeg.data() + kStbApp0End, jpeg.size() - kStbApp0End);
}
