// Feeds arbitrary facts to the PNG and JPEG writers: a camera's name, a
// software's and a moment made of the input's bytes, in range or not, on a
// small picture of its bytes. What is written must read back: kelvaro-raw
// pack's decoding (stb_image) decodes it at its size, a PNG to the very
// pixels, and the EXIF it carries walks within its bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "PictureDecoder.h"
#include "image/ExifWriter.h"
#include "image/PixelLayout.h"
#include "image/SnapshotFiles.h"
#include "image/SnapshotImage.h"
#include "support/MemoryFile.h"
#include "support/RawFileBuilder.h"

namespace {

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t Next() { return m_at < m_size ? m_data[m_at++] : 0; }
    int Signed16() { return static_cast<int16_t>(Next() | Next() << 8); }
    std::string Text() {
        std::string text;
        for (int length = Next() % 64; length > 0; --length) {
            text += static_cast<char>(Next());
        }
        return text;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    if (at + static_cast<size_t>(bytes) > b.size()) {
        std::abort();  // an offset outside the structure
    }
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = value << 8 | b[at + static_cast<size_t>(i)];
    }
    return value;
}

// Every entry of both IFDs, and every value it points at, lies within.
void WalkExif(const std::vector<uint8_t>& tiff) {
    std::vector<size_t> ifds = {Le(tiff, 4, 4)};
    for (size_t n = 0; n < ifds.size() && n < 2; ++n) {
        const uint32_t count = Le(tiff, ifds[n], 2);
        for (uint32_t i = 0; i < count; ++i) {
            const size_t entry = ifds[n] + 2 + i * 12;
            const uint32_t type = Le(tiff, entry + 2, 2);
            const size_t bytes = (type == 3   ? 2
                                  : type == 4 ? 4
                                  : type == 5 ? 8
                                              : 1) *
                                 size_t{Le(tiff, entry + 4, 4)};
            if (bytes > 4) {
                Le(tiff, Le(tiff, entry + 8, 4) + bytes - 1, 1);
            }
            if (Le(tiff, entry, 2) == 0x8769) {
                ifds.push_back(Le(tiff, entry + 8, 4));
            }
        }
    }
}

void ReadBack(const CSnapshotImage& image, ImageFileFormat format, const PictureFacts& facts) {
    CMemoryFile file;
    if (!WriteSnapshot(image, file, format, "out", facts).Ok()) {
        std::abort();  // a picture that loaded is written whatever its facts
    }
    try {
        const BgrPicture picture = DecodePicture(file.Bytes());
        if (picture.width != image.InfoHeader().biWidth ||
            picture.height != image.InfoHeader().biHeight) {
            std::abort();
        }
        // A row's padding is no pixel: the raw file's may hold anything.
        const size_t stride = RowStride(picture.width);
        for (int32_t row = 0; format == ImageFileFormat::png && row < picture.height; ++row) {
            if (std::memcmp(picture.rows.data() + row * stride, image.Pixels() + row * stride,
                            static_cast<size_t>(picture.width) * 3) != 0) {
                std::abort();
            }
        }
    } catch (const std::runtime_error&) {
        std::abort();  // a written picture that doesn't read back
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes bytes(data, size);
    PictureFacts facts;
    facts.camera = bytes.Text();
    facts.software = bytes.Text();
    if (bytes.Next() % 4 != 0) {
        LocalMoment moment;
        moment.year = bytes.Signed16();
        moment.month = bytes.Next() % 16;
        moment.day = bytes.Next() % 40;
        moment.hour = bytes.Next() % 30;
        moment.minute = bytes.Next() % 70;
        moment.second = bytes.Next() % 70;
        moment.millisecond = bytes.Signed16();
        moment.utcOffsetMinutes = bytes.Signed16();
        facts.taken = moment;
    }
    const int width = 1 + bytes.Next() % 16;
    const int height = 1 + bytes.Next() % 16;
    std::vector<uint8_t> rows(static_cast<size_t>(width * 3 + 3) / 4 * 4 * height);
    for (uint8_t& byte : rows) {
        byte = bytes.Next();
    }
    WalkExif(ExifTiff(facts, width, height, ExifOf::kJpeg));
    WalkExif(ExifTiff(facts, width, height, ExifOf::kPng));
    CSnapshotImage image({640, 480});
    CMemoryFile raw(RawFileBuilder::Rgb24(width, height, rows).Bytes());
    if (image.LoadRaw(raw) != IMG_OK) {
        std::abort();
    }
    ReadBack(image, ImageFileFormat::png, facts);
    ReadBack(image, ImageFileFormat::jpg, facts);
    return 0;
}
