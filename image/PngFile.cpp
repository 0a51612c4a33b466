#include "PngFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <zlib.h>

#include "ExifWriter.h"
#include "PixelLayout.h"
#include "ZlibStream.h"
#include "base/File.h"

namespace {

// stb's writer frames the PNG and picks each row's filter; zlib compresses
// the rows, run-length only (matches at distance 1: a filtered row of a
// natural picture yields little else), which measured smaller and five
// times faster than stb's own deflate and zlib's default strategy at its
// fastest level alike (make bench).
constexpr int kDeflateLevel = 1;

// stb's compressor hook.
unsigned char* DeflateWithZlib(unsigned char* data, int length, int* outLength, int) {
    return ZlibStream(data, length, outLength, kDeflateLevel, Z_RLE);
}

}  // namespace

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#define STBIW_ZLIB_COMPRESS DeflateWithZlib
#include <stb_image_write.h>

namespace {

struct FreeWithStb {
    void operator()(unsigned char* bytes) const { STBIW_FREE(bytes); }
};

// stb's file starts with the signature and the 13-byte IHDR chunk: what
// follows is where the chunks of the facts go.
constexpr uint8_t kStbHead[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                0,    0,   0,   13,  'I',  'H',  'D',  'R'};
constexpr size_t kStbHeaderEnd = 8 + 4 + 4 + 13 + 4;

void PutBig32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

void AppendChunk(std::vector<uint8_t>& out, const char type[5], const std::vector<uint8_t>& data) {
    PutBig32(out, static_cast<uint32_t>(data.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const auto* checked = reinterpret_cast<const Bytef*>(out.data() + typeAt);
    PutBig32(out, static_cast<uint32_t>(crc32(0, checked, static_cast<uInt>(4 + data.size()))));
}

std::vector<uint8_t> TextData(const std::string& keyword, const std::string& text) {
    std::vector<uint8_t> data(keyword.begin(), keyword.end());
    data.push_back(0);
    data.insert(data.end(), text.begin(), text.end());
    return data;
}

std::vector<uint8_t> FactChunks(const PictureFacts& facts, int32_t width, int32_t height) {
    std::vector<uint8_t> chunks;
    std::vector<uint8_t> physical;
    PutBig32(physical, kPicturePixelsPerMetre);
    PutBig32(physical, kPicturePixelsPerMetre);
    physical.push_back(1);  // the unit is the metre
    AppendChunk(chunks, "pHYs", physical);
    AppendChunk(chunks, "eXIf", ExifTiff(facts, width, height, ExifOf::kPng));
    const bool dated = facts.taken && IsPlausibleMoment(*facts.taken);
    if (dated) {
        const LocalMoment utc = InUtc(*facts.taken);
        std::vector<uint8_t> time = {static_cast<uint8_t>(utc.year >> 8),
                                     static_cast<uint8_t>(utc.year),
                                     static_cast<uint8_t>(utc.month),
                                     static_cast<uint8_t>(utc.day),
                                     static_cast<uint8_t>(utc.hour),
                                     static_cast<uint8_t>(utc.minute),
                                     static_cast<uint8_t>(std::min(utc.second, 59))};
        AppendChunk(chunks, "tIME", time);
        AppendChunk(chunks, "tEXt", TextData("Creation Time", IsoDateTime(*facts.taken)));
    }
    if (!facts.software.empty() && IsFactText(facts.software)) {
        AppendChunk(chunks, "tEXt", TextData("Software", facts.software));
    }
    return chunks;
}

}  // namespace

// stb's writer counts in int: the filtered rows (a filter byte and 3 bytes
// a pixel each), zlib's stream of them (at most a thousandth larger) and
// the file around it must stay below 2^31 bytes; 900 MiB of rows leaves
// room. Its filter choice sums a whole row's bytes (each up to 128) in an
// int: a row stays below 2^24 bytes.
constexpr uint64_t kMostFilteredBytes = uint64_t{900} << 20;
constexpr uint64_t kMostRowBytes = (uint64_t{1} << 24) - 1;

bool FitsPng(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) {
        return false;
    }
    const uint64_t row = uint64_t{static_cast<uint32_t>(width)} * 3 + 1;
    return row <= kMostRowBytes && row * static_cast<uint32_t>(height) <= kMostFilteredBytes;
}

void WritePngFile(CFile& file, int32_t width, int32_t height, const uint8_t* pixels,
                  const PictureFacts& facts) {
    const std::vector<uint8_t> rgb = RgbRowsTopDown(width, height, pixels);
    int length = 0;
    const std::unique_ptr<unsigned char, FreeWithStb> png(
        stbi_write_png_to_mem(rgb.data(), width * 3, width, height, 3, &length));
    if (!png || length <= 0) {
        throw std::bad_alloc();  // the encoder fails only when memory runs out
    }
    const auto size = static_cast<uint32_t>(length);
    if (!facts.Any() || size <= kStbHeaderEnd ||
        !std::equal(std::begin(kStbHead), std::end(kStbHead), png.get())) {
        file.Write(png.get(), size);
        return;
    }
    const std::vector<uint8_t> chunks = FactChunks(facts, width, height);
    file.Write(png.get(), static_cast<uint32_t>(kStbHeaderEnd));
    file.Write(chunks.data(), static_cast<uint32_t>(chunks.size()));
    file.Write(png.get() + kStbHeaderEnd, size - static_cast<uint32_t>(kStbHeaderEnd));
}
