/*
 * Checks BMP output against exact bytes, sizes and return codes, using files held in memory. Most
 * tests build a raw file, load it into a CSnapshotImage and save that with SaveBitmap; LoadAndSave
 * does this round trip where both steps must succeed. The failure tests work on the image
 * directly, to save before any load or to cut the writes short. Header encoding is tested without
 * an image, and the packed DIB is held against the saved file.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "image/BitmapFile.h"
#include "image/SnapshotImage.h"
#include "support/MemoryFile.h"
#include "support/RawFileBuilder.h"

namespace {

// Uses EXPECT because gtest's ASSERT macros need a function returning void; after a failed step
// the caller still gets whatever bytes were written.
std::vector<uint8_t> LoadAndSave(const RawFileBuilder& raw) {
    CSnapshotImage image({640, 480});
    CMemoryFile in(raw.Bytes());
    EXPECT_EQ(image.LoadRaw(in), IMG_OK);
    CMemoryFile out;
    EXPECT_EQ(image.SaveBitmap(out), IMG_OK);
    return out.Bytes();
}

}  // namespace

TEST(SaveBitmap, WritesTheExactHeaderBytesThenThePixelRows) {
    const std::vector<uint8_t> rows = AsymmetricPicture(640, 480, 31);
    const std::vector<uint8_t> bmp = LoadAndSave(RawFileBuilder::Rgb24(640, 480, rows));
    // Rows of 1920 bytes times 480 give 921600, plus 54 bytes of headers. A wrong size stops the
    // test before the comparisons read from bmp.
    ASSERT_EQ(bmp.size(), 921654u);
    const uint8_t header[54] = {
        'B',  'M',  0x36, 0x10, 0x0E, 0x00,        // bfSize 921654
        0,    0,    0,    0,                       // reserved
        54,   0,    0,    0,                       // bfOffBits
        40,   0,    0,    0,                       // biSize
        0x80, 0x02, 0,    0,                       // biWidth 640
        0xE0, 0x01, 0,    0,                       // biHeight 480
        1,    0,    24,   0,                       // biPlanes, biBitCount
        0,    0,    0,    0,    0,    0,    0, 0,  // biCompression, biSizeImage
        0x12, 0x0B, 0,    0,                       // 2834
        0x12, 0x0B, 0,    0,                       // 2834
        0,    0,    0,    0,    0,    0,    0, 0,  // biClrUsed, biClrImportant
    };
    EXPECT_TRUE(std::equal(header, header + 54, bmp.begin()));
    EXPECT_TRUE(std::equal(rows.begin(), rows.end(), bmp.begin() + 54));
}

TEST(SaveBitmap, FileLengthFollowsTheStrideRule) {
    // The output size decides the length, not the 640 x 480 source: 800 * 3 * 600 + 54 = 1440054.
    EXPECT_EQ(LoadAndSave(
                  RawFileBuilder::Rgb24(640, 480, AsymmetricPicture(640, 480, 32)).Output(800, 600))
                  .size(),
              1440054u);
    // 6 x 2: rows of 18 pixel bytes and 2 filler bytes
    const std::vector<uint8_t> rows = AsymmetricPicture(6, 2, 33);
    const std::vector<uint8_t> bmp = LoadAndSave(RawFileBuilder::Rgb24(6, 2, rows));
    // 2 rows of 20 bytes plus 54.
    ASSERT_EQ(bmp.size(), 94u);
    EXPECT_TRUE(std::equal(rows.begin(), rows.end(), bmp.begin() + 54));
    // A valid picture 0 rows high: the headers alone.
    EXPECT_EQ(LoadAndSave(RawFileBuilder::Rgb24(6, 0, {})).size(), 54u);
}

TEST(SaveBitmap, InvalidImageWritesNothing) {
    const CSnapshotImage image({640, 480});
    CMemoryFile out;
    EXPECT_EQ(image.SaveBitmap(out), IMG_NO_IMAGE);
    EXPECT_EQ(out.WriteCalls(), 0);
}

TEST(SaveBitmap, WriteErrorsAreReportedAndKeepWhatWasWritten) {
    CSnapshotImage image({640, 480});
    CMemoryFile in(RawFileBuilder::Rgb24(6, 2, AsymmetricPicture(6, 2, 34)).Bytes());
    ASSERT_EQ(image.LoadRaw(in), IMG_OK);
    // The budgets stop the save before the first byte, inside the file header, right after it,
    // after both headers, and one byte short of the full 94.
    for (const uint64_t budget : {0, 10, 14, 54, 93}) {
        CMemoryFile out;
        out.FailWritesAfter(budget);
        EXPECT_EQ(image.SaveBitmap(out), IMG_WRITE_ERROR) << budget;
        EXPECT_EQ(out.Bytes().size(), budget);
    }
    // A failed save leaves the loaded picture usable for another try.
    EXPECT_TRUE(image.IsValid());
}

TEST(BitmapHeaders, DecodeReadsBackWhatEncodeWrote) {
    BmpFileHeader fileHeader;
    BmpInfoHeader info;
    // A negative height must keep its sign through the unsigned bytes. The two fields changed
    // below get values that differ byte by byte or from the usual 24 bits, so a decoder that
    // skipped them would show.
    MakeBitmapHeaders(7, -5, fileHeader, info);
    info.biBitCount = 32;
    info.biClrImportant = 0x01020304;
    uint8_t bytes[kBitmapHeadersBytes];
    EncodeBitmapHeaders(fileHeader, info, bytes);
    BmpFileHeader fileBack;
    BmpInfoHeader infoBack;
    DecodeBitmapHeaders(bytes, fileBack, infoBack);
    uint8_t again[kBitmapHeadersBytes];
    // Encoding again compares the headers as bytes, free of any padding inside the structs; the
    // single checks below pin values that two matching mistakes could hide.
    EncodeBitmapHeaders(fileBack, infoBack, again);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + kBitmapHeadersBytes),
              std::vector<uint8_t>(again, again + kBitmapHeadersBytes));
    EXPECT_EQ(infoBack.biWidth, 7);
    EXPECT_EQ(infoBack.biHeight, -5);
    EXPECT_EQ(infoBack.biBitCount, 32);
    EXPECT_EQ(infoBack.biClrImportant, 0x01020304u);
    EXPECT_EQ(fileBack.bfOffBits, kBitmapHeadersBytes);
}

// The clipboard's packed DIB is the Save As file after its file header, for
// a width whose rows are padded too.
TEST(PackedDib, IsTheBitmapFileWithoutItsFileHeader) {
    // Rows of 640 pixels take 1920 bytes and need no filler; rows of 7 take 21 and are padded to
    // 24.
    for (const int width : {640, 7}) {
        const int height = width == 640 ? 480 : 5;
        const RawFileBuilder raw =
            RawFileBuilder::Rgb24(width, height, AsymmetricPicture(width, height, 9));
        CSnapshotImage image({640, 480});
        CMemoryFile in(raw.Bytes());
        ASSERT_EQ(image.LoadRaw(in), IMG_OK);
        CMemoryFile out;
        ASSERT_EQ(image.SaveBitmap(out), IMG_OK);
        const std::vector<uint8_t> file = out.Bytes();
        EXPECT_EQ(PackedDib(image.FileHeader(), image.InfoHeader(), image.Pixels()),
                  std::vector<uint8_t>(file.begin() + 14, file.end()))
            << width << " wide";
    }
}
