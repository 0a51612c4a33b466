#include "PictureDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "image/BitmapFile.h"
#include "image/PixelLayout.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
// stb_image with its JPEG bit reader mended (cmake/StbImageHardened.cmake).
#include <stb_image_hardened.h>

namespace {

// The fuzzer builds with a smaller limit, so that its time goes to the
// parsing rather than to gigabytes of blank pixels that a few bytes ask for.
#ifndef KELVARO_LARGEST_PICTURE_SIDE
#define KELVARO_LARGEST_PICTURE_SIDE 32768
#endif
constexpr int32_t kLargestSide = KELVARO_LARGEST_PICTURE_SIDE;
constexpr uint32_t kRunLength8 = 1;  // BI_RLE8
constexpr uint32_t kRunLength4 = 2;  // BI_RLE4

const char kHowToConvert[] =
    "; save it as a PNG or an uncompressed BMP first (ImageMagick: "
    "magick IN -type TrueColor BMP3:OUT.bmp)";

[[noreturn]] void Refuse(const std::string& reason) {
    throw std::runtime_error(reason);
}

bool StartsWith(const std::vector<uint8_t>& file, const char* magic) {
    const size_t length = std::strlen(magic);
    return file.size() >= length && std::memcmp(file.data(), magic, length) == 0;
}

// What the decoder would take on trust: the headers' sizes and where the
// pixel rows start, which a hostile file may set to wrap or to overlap the
// headers.
void CheckBmpHeaders(const std::vector<uint8_t>& file) {
    if (file.size() < kBitmapHeadersBytes) {
        Refuse("the BMP file ends inside its headers");
    }
    BmpFileHeader fileHeader;
    BmpInfoHeader info;
    DecodeBitmapHeaders(file.data(), fileHeader, info);
    // Counted in 64 bits: 14 + a biSize near 2^32 wraps in 32.
    const uint64_t headersEnd = uint64_t{kBitmapFileHeaderBytes} + info.biSize;
    if (info.biSize < kBitmapInfoHeaderBytes || headersEnd > file.size()) {
        Refuse(
            "unsupported BMP header (an info header of at least 40 bytes, within the file, "
            "is needed; this one says " +
            std::to_string(info.biSize) + " bytes)");
    }
    if (fileHeader.bfOffBits < headersEnd) {
        Refuse("the BMP's pixel rows would start at byte " + std::to_string(fileHeader.bfOffBits) +
               ", inside its own headers, which end at byte " + std::to_string(headersEnd));
    }
    if (info.biCompression == kRunLength8 || info.biCompression == kRunLength4) {
        Refuse(std::string("run-length compressed BMPs can't be packed") + kHowToConvert);
    }
}

// The installed stb_image (2.27) takes a JPEG's Huffman tables on trust:
// - it writes past its 257 code sizes when a table's 16 code counts sum past
//   256, which a JPEG table can never hold;
// - it decodes a scan with a table that the file never defined, reading the
//   garbage of memory it never cleared, and then indexes past its arrays.
// Later stb versions refuse the first; both found here by fuzzing. Every
// table is checked first: each DHT segment, wherever it stands (a
// progressive JPEG may bring new tables between its scans), and each scan's
// tables against those defined before it.
class JpegTableCheck {
public:
    explicit JpegTableCheck(const std::vector<uint8_t>& file) : m_file(file) {}

    void Run() {
        constexpr uint8_t kProgressiveFrame = 0xC2;
        constexpr uint8_t kDefineHuffmanTables = 0xC4;
        constexpr uint8_t kEndOfImage = 0xD9;
        constexpr uint8_t kStartOfScan = 0xDA;
        size_t at = 2;  // past the start-of-image marker
        while (at + 1 < m_file.size()) {
            if (m_file[at] != 0xFF) {
                ++at;  // entropy-coded data, or bytes stb skips too
                continue;
            }
            const uint8_t marker = m_file[at + 1];
            // Stuffed zero bytes, fill bytes and restart markers stand alone.
            if (marker == 0x00 || marker == 0xFF || (marker >= 0xD0 && marker <= 0xD7) ||
                marker == 0x01) {
                at += marker == 0xFF ? 1 : 2;
                continue;
            }
            if (marker == kEndOfImage || at + 3 >= m_file.size()) {
                return;
            }
            const size_t length = size_t{m_file[at + 2]} << 8 | m_file[at + 3];
            if (IsFrame(marker) && !m_frameSeen) {
                // stb decodes by the first frame header and refuses another.
                m_frameSeen = true;
                m_progressive = marker == kProgressiveFrame;
            } else if (marker == kDefineHuffmanTables) {
                DefineTables(at + 4, length);
            } else if (marker == kStartOfScan) {
                CheckScan(at + 4);
            }
            // Past a scan's header, its coded data is scanned byte by byte.
            at = std::min(m_file.size(), at + 2 + length);
        }
    }

private:
    // The frame headers stb knows: baseline, extended and progressive.
    static bool IsFrame(uint8_t marker) { return marker >= 0xC0 && marker <= 0xC2; }

    // Bytes past the file's end read as 0, as stb reads them.
    uint8_t Byte(size_t i) const { return i < m_file.size() ? m_file[i] : 0; }

    // Read as stb reads it: tables until the length runs out, even past the
    // segment's end.
    void DefineTables(size_t table, size_t length) {
        for (long remaining = static_cast<long>(length) - 2; remaining > 0;) {
            const uint8_t classAndId = Byte(table);
            size_t codes = 0;
            for (size_t i = 1; i <= 16; ++i) {
                codes += Byte(table + i);
            }
            if (codes > 256) {
                Refuse("the JPEG's Huffman table holds " + std::to_string(codes) +
                       " codes, more than the 256 a table can" + kHowToConvert);
            }
            const unsigned tableClass = classAndId >> 4;
            const unsigned id = classAndId & 15u;
            if (tableClass <= 1 && id <= 3) {
                m_defined[tableClass][id] = true;
            }
            table += 17 + codes;
            remaining -= static_cast<long>(17 + codes);
        }
    }

    // A scan decodes with DC tables unless it is a progressive AC scan or DC
    // refinement, and with AC tables unless it is a progressive DC scan.
    // Table numbers past 3 stb refuses itself.
    void CheckScan(size_t header) {
        const size_t components = Byte(header);
        const size_t spectral = header + 1 + 2 * components;
        const bool dcScan = !m_progressive || (Byte(spectral) == 0 && Byte(spectral + 2) >> 4 == 0);
        const bool acScan = !m_progressive || Byte(spectral) > 0;
        for (size_t i = 0; i < components; ++i) {
            const uint8_t tables = Byte(header + 2 + 2 * i);
            CheckDefined(dcScan, 0, tables >> 4, "DC");
            CheckDefined(acScan, 1, tables & 15u, "AC");
        }
    }

    void CheckDefined(bool used, unsigned tableClass, unsigned id, const char* name) const {
        if (used && id <= 3 && !m_defined[tableClass][id]) {
            Refuse(std::string("a scan of the JPEG uses ") + name + " Huffman table " +
                   std::to_string(id) + ", which the file doesn't define before it" +
                   kHowToConvert);
        }
    }

    const std::vector<uint8_t>& m_file;
    bool m_frameSeen = false;
    bool m_progressive = false;
    bool m_defined[2][4] = {};
};

// stb_image gathers a PNG's data chunks into a buffer that it sizes from
// each chunk's length before it reads the chunk: a chunk said to run past
// the file's end would have it allocate up to 4 GiB for a file of a few
// bytes. And it allocates that buffer at the first chunk with data, so an
// empty chunk before it is copied to a null pointer, after which the
// compiler may drop stb's own "no IDAT" check. Both found here by fuzzing.
void CheckPngDataChunks(const std::vector<uint8_t>& file) {
    const auto be32 = [&](uint64_t i) {
        return uint32_t{file[i]} << 24 | uint32_t{file[i + 1]} << 16 | uint32_t{file[i + 2]} << 8 |
               file[i + 3];
    };
    constexpr size_t kSignatureBytes = 8;
    constexpr size_t kChunkFrameBytes = 12;  // length, type and CRC
    bool dataSeen = false;
    // Counted in 64 bits: a length near 2^32 wraps a 32-bit size_t.
    for (uint64_t at = kSignatureBytes; at + 8 <= file.size();) {
        const uint32_t length = be32(at);
        const uint8_t* type = &file[at + 4];
        if (std::memcmp(type, "IEND", 4) == 0) {
            return;
        }
        if (std::memcmp(type, "IDAT", 4) == 0) {
            if (at + kChunkFrameBytes + length > file.size()) {
                Refuse("the PNG ends inside its image data, which says " + std::to_string(length) +
                       " bytes");
            }
            if (length == 0 && !dataSeen) {
                Refuse(std::string("the PNG's first image data chunk is empty") + kHowToConvert);
            }
            dataSeen = true;
        }
        at += kChunkFrameBytes + length;
    }
}

}  // namespace

BgrPicture DecodePicture(const std::vector<uint8_t>& file) {
    const bool bmp = StartsWith(file, "BM");
    if (!bmp && !StartsWith(file, "\x89PNG\r\n\x1a\n") && !StartsWith(file, "\xFF\xD8\xFF")) {
        Refuse(std::string("not a BMP, PNG or JPEG picture") + kHowToConvert);
    }
    if (bmp) {
        CheckBmpHeaders(file);
    } else if (file[0] == 0xFF) {
        JpegTableCheck(file).Run();
    } else {
        CheckPngDataChunks(file);
    }
    const int length = static_cast<int>(file.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_memory(file.data(), length, &width, &height, &channels)) {
        Refuse(std::string("the picture can't be read (") + stbi_failure_reason() + ")" +
               kHowToConvert);
    }
    // stb tells a top-down BMP's height with its sign.
    height = std::abs(height);
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) {
        Refuse("unsupported picture size " + std::to_string(width) + " x " +
               std::to_string(height));
    }
    const std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> rgb(
        stbi_load_from_memory(file.data(), length, &width, &height, &channels, 3),
        &stbi_image_free);
    if (!rgb) {
        Refuse(std::string("the picture can't be read (") + stbi_failure_reason() + ")" +
               kHowToConvert);
    }
    BgrPicture picture;
    picture.width = width;
    picture.height = height;
    const uint32_t stride = RowStride(width);
    picture.rows.assign(static_cast<size_t>(height) * stride, 0);
    for (int32_t y = 0; y < height; ++y) {
        const stbi_uc* in = rgb.get() + static_cast<size_t>(y) * width * 3;
        uint8_t* out = picture.rows.data() + static_cast<size_t>(height - 1 - y) * stride;
        for (int32_t x = 0; x < width; ++x) {
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
    }
    return picture;
}
