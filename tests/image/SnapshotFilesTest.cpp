#include "image/SnapshotFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "image/PixelLayout.h"

#include "image/SnapshotImage.h"
#include "support/MemoryFile.h"
#include "support/RawFileBuilder.h"

// A picture without pixels loads and saves as a BMP, but PNG has no
// 0 x 0 picture: that save is refused with the reason, writing nothing.
TEST(WriteSnapshot, RefusesAPngOfAPictureWithoutPixels) {
    CSnapshotImage image({640, 480});
    CMemoryFile raw(RawFileBuilder::Rgb24(0, 0, {}).Bytes());
    ASSERT_TRUE(LoadRawSnapshot(image, raw, "empty.raw").Ok());

    CMemoryFile png;
    const SnapshotFileResult refused = WriteSnapshot(image, png, ImageFileFormat::png, "out.png");
    EXPECT_EQ(refused.code, IMG_BAD_FORMAT);
    EXPECT_EQ(refused.reason.rfind("out.png: a picture of 0 x 0 can't be stored as PNG", 0), 0u)
        << refused.reason;
    EXPECT_TRUE(png.Bytes().empty());

    CMemoryFile bmp;
    EXPECT_TRUE(WriteSnapshot(image, bmp, ImageFileFormat::bmp, "out.bmp").Ok());
    EXPECT_EQ(bmp.Bytes().size(), 54u);
}

TEST(LoadRawSnapshot, ARefusedHeaderNamesTheFileAndTheReason) {
    CSnapshotImage image({640, 480});
    CMemoryFile raw(std::vector<uint8_t>{0x18, 0x00, 0x07});
    const SnapshotFileResult refused = LoadRawSnapshot(image, raw, "C:\\VXRA862.RAW");
    EXPECT_EQ(refused.code, IMG_BAD_FORMAT);
    EXPECT_EQ(refused.reason, "C:\\VXRA862.RAW: the file ends inside its header");
}

// A failed write says why, in the system's words, whichever the format: a
// full disk is a full disk, not "write error".
TEST(WriteSnapshot, AFailedWriteKeepsItsCauseForEveryFormat) {
    CSnapshotImage image({640, 480});
    CMemoryFile raw(RawFileBuilder::Rgb24(8, 6, AsymmetricPicture(8, 6, 1)).Bytes());
    ASSERT_TRUE(LoadRawSnapshot(image, raw, "small.raw").Ok());
    std::string reasons[2];
    int index = 0;
    for (ImageFileFormat format : {ImageFileFormat::bmp, ImageFileFormat::png}) {
        CMemoryFile out;
        out.FailWritesAfter(20);
        const SnapshotFileResult failed = WriteSnapshot(image, out, format, "out");
        EXPECT_EQ(failed.code, IMG_WRITE_ERROR);
        reasons[index++] = failed.reason;
    }
    EXPECT_EQ(reasons[0], reasons[1]);
    EXPECT_NE(reasons[0].find("disk"), std::string::npos) << reasons[0];
}

namespace {

// A raw file of any length that holds only its header: the payload reads as
// zeros and takes no memory.
class HeaderOnlyFile : public CFile {
public:
    HeaderOnlyFile(int32_t w, int32_t h) {
        RawFileBuilder builder = RawFileBuilder::Rgb24(w, h, {});
        builder.header.dataSize = RowStride(w) * static_cast<uint32_t>(h);
        m_header = builder.Bytes();
        m_length = m_header.size() + builder.header.dataSize;
    }
    uint32_t Read(void* buffer, uint32_t count) override {
        const uint64_t n = std::min<uint64_t>(count, m_length - std::min(m_position, m_length));
        auto* out = static_cast<uint8_t*>(buffer);
        for (uint64_t i = 0; i < n; ++i) {
            const uint64_t at = m_position + i;
            out[i] = at < m_header.size() ? m_header[at] : 0;
        }
        m_position += n;
        return static_cast<uint32_t>(n);
    }
    void Write(const void*, uint32_t) override {}
    uint64_t Seek(int64_t offset, unsigned from) override {
        const int64_t base = from == begin ? 0 : from == current ? m_position : m_length;
        m_position = static_cast<uint64_t>(base + offset);
        return m_position;
    }
    uint64_t GetLength() const override { return m_length; }
    void Close() override {}

private:
    std::vector<uint8_t> m_header;
    uint64_t m_length = 0;
    uint64_t m_position = 0;
};

}  // namespace

// The PNG writer counts in int: a picture it can't hold is refused from the
// raw file's header, before a byte of it is loaded.
TEST(CheckSnapshotFitsFormat, RefusesFromTheHeaderWhatThePngWriterCantHold) {
    const struct {
        int32_t width;
        int32_t height;
        bool fits;
    } cases[] = {
        {1280, 960, true},     {14000, 22000, true},  // 924,022,000 bytes of rows: within 900 MiB
        {14000, 23000, false},                        // 966,023,000
        {20000, 27000, false},                        // 1.62 GB of noise once crashed the writer
        {5592404, 1, true},                           // a row of 16,777,213 bytes
        {5592405, 1, false},                          // 16,777,216
        {12000000, 1, false},                         // overflowed the filter choice's sum
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        HeaderOnlyFile raw(c.width, c.height);
        const SnapshotFileResult png =
            CheckSnapshotFitsFormat(raw, ImageFileFormat::png, "out.png");
        EXPECT_EQ(png.Ok(), c.fits) << png.reason;
        if (!c.fits) {
            EXPECT_EQ(png.code, IMG_BAD_FORMAT);
            EXPECT_NE(png.reason.find("can't be stored as PNG"), std::string::npos);
        }
        EXPECT_TRUE(CheckSnapshotFitsFormat(raw, ImageFileFormat::bmp, "out.bmp").Ok());
    }
}
