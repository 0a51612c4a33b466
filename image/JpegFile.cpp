#include "JpegFile.h"

#include <algorithm>
#include <new>
#include <vector>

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

void WriteJpegFile(CFile& file, int32_t width, int32_t height, const uint8_t* pixels, int quality) {
    const std::vector<uint8_t> rgb = RgbRowsTopDown(width, height, pixels);
    std::vector<uint8_t> jpeg;
    if (!stbi_write_jpg_to_func(&Gather, &jpeg, width, height, 3, rgb.data(), quality) ||
        jpeg.empty()) {
        throw std::bad_alloc();  // the encoder fails only when memory runs out
    }
    constexpr size_t kPiece = size_t{1} << 30;
    for (size_t at = 0; at < jpeg.size(); at += kPiece) {
        const size_t length = std::min(kPiece, jpeg.size() - at);
        file.Write(jpeg.data() + at, static_cast<uint32_t>(length));
    }
}
