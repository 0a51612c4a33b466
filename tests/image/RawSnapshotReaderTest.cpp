/*
 * Checks how raw snapshot files become pictures in a CSnapshotImage: header, payload, I420
 * conversion, enlargement and buffer use. Files are built in memory, loaded, and the stored rows
 * compared with the input or with a slow reference. Three outcomes are kept apart: a file refused
 * for its content leaves the previous picture, while a read error or a failed allocation leaves no
 * valid picture. Tests with a TestAllocator count, fill or refuse buffers. Those on I420 pixel
 * values mostly run once for each instruction level.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "image/SnapshotImage.h"
#include "support/MemoryFile.h"
#include "support/RawFileBuilder.h"
#include "support/ReferencePipeline.h"
#include "support/SimdLevels.h"
#include "support/TestAllocators.h"

namespace {

// Each call reads a new file from its start, and the file is gone on return, so the same image can
// be loaded again and again.
int Load(CSnapshotImage& image, const std::vector<uint8_t>& bytes) {
    CMemoryFile file(bytes);
    return image.LoadRaw(file);
}

// Takes the length from the picture's size and not from the buffer's capacity, which may be larger
// after an earlier load. Row filler is included.
std::vector<uint8_t> PictureBytes(const CSnapshotImage& image) {
    const BmpInfoHeader& i = image.InfoHeader();
    const uint32_t n = ImageSize(i.biWidth, i.biHeight);
    return std::vector<uint8_t>(image.Pixels(), image.Pixels() + n);
}

PictureSize SizeOf(const CSnapshotImage& image) {
    // Starts at -1 so that a GetSize that reported success without storing a size would show up in
    // the comparison.
    PictureSize size = {-1, -1};
    EXPECT_EQ(image.GetSize(size), IMG_OK);
    return size;
}

// The 640 x 480 picture of a payload, padded rows without filler.
std::vector<uint8_t> Vga(uint32_t seed) {
    return AsymmetricPicture(640, 480, seed);
}

// A 2 x 2 I420 payload: 4 Y samples (top row first), one U, one V.
std::vector<uint8_t> I420Block(uint8_t y0, uint8_t y1, uint8_t y2, uint8_t y3, uint8_t u,
                               uint8_t v) {
    return {y0, y1, y2, y3, u, v};
}

}  // namespace

TEST(LoadRaw, Rgb24PayloadIsCopiedUnchanged) {
    CSnapshotImage image({640, 480});
    const std::vector<uint8_t> rows = Vga(1);
    ASSERT_EQ(Load(image, RawFileBuilder::Rgb24(640, 480, rows).Bytes()), IMG_OK);
    EXPECT_EQ(SizeOf(image).cx, 640);
    EXPECT_EQ(SizeOf(image).cy, 480);
    EXPECT_EQ(image.FileHeader().bfSize, 921654u);
    EXPECT_EQ(image.PixelCapacity(), 921600u);
    // The work buffer holds the payload as read: 480 rows of 1920 bytes, the same number as the
    // picture here.
    EXPECT_EQ(image.WorkCapacity(), 921600u);
    EXPECT_EQ(PictureBytes(image), rows);
}

TEST(LoadRaw, PayloadStartsAtTheDeclaredHeaderSize) {
    const std::vector<uint8_t> rows = AsymmetricPicture(6, 5, 2);
    // 24 is the full header, 30 has extra bytes to skip, 20 lacks the last output field, and 300
    // needs both bytes of the size field.
    for (const uint16_t headerSize : {uint16_t{24}, uint16_t{30}, uint16_t{20}, uint16_t{300}}) {
        RawFileBuilder raw = RawFileBuilder::Rgb24(6, 5, rows).Output(800, 600);
        raw.header.headerSize = headerSize;
        CSnapshotImage image({640, 480});
        ASSERT_EQ(Load(image, raw.Bytes()), IMG_OK) << "headerSize " << headerSize;
        EXPECT_EQ(PictureBytes(image), rows) << "headerSize " << headerSize;
        EXPECT_EQ(SizeOf(image).cx, 6);  // output fields ignored for other payloads
    }
}

TEST(LoadRaw, ShortHeaderLeavesOutputFieldsAtZero) {
    // 20 bytes: outputHeight is missing and reads as 0, which a 320 x 240
    // payload never looks at.
    RawFileBuilder raw = RawFileBuilder::Rgb24(320, 240, AsymmetricPicture(320, 240, 3));
    raw.header.headerSize = 20;
    CSnapshotImage image({640, 480});
    ASSERT_EQ(Load(image, raw.Bytes()), IMG_OK);
    EXPECT_EQ(SizeOf(image).cx, 320);
    EXPECT_EQ(SizeOf(image).cy, 240);
    EXPECT_EQ(PictureBytes(image), raw.payload);
}

TEST(LoadRaw, EnlargedPictureMatchesTheReferenceUpscaler) {
    // Width and height are scaled separately, so the list mixes factors, among them 1 in one
    // direction: 800 x 480 only widens, 640 x 960 only doubles the height.
    const struct {
        int32_t w, h;
    } outputs[] = {{800, 600},  {1024, 768}, {1280, 960}, {800, 768}, {1280, 600},
                   {1024, 960}, {800, 480},  {640, 960},  {1280, 480}};
    const std::vector<uint8_t> rows = Vga(4);
    for (const auto& out : outputs) {
        // A new image for each output, because buffers do not shrink among these sizes and the
        // capacity below must be exactly this output's.
        CSnapshotImage image({640, 480});
        ASSERT_EQ(Load(image, RawFileBuilder::Rgb24(640, 480, rows).Output(out.w, out.h).Bytes()),
                  IMG_OK)
            << out.w << " x " << out.h;
        EXPECT_EQ(SizeOf(image).cx, out.w);
        EXPECT_EQ(SizeOf(image).cy, out.h);
        EXPECT_EQ(image.FileHeader().bfSize, 54 + ImageSize(out.w, out.h));
        EXPECT_EQ(image.PixelCapacity(), ImageSize(out.w, out.h));
        EXPECT_TRUE(PictureBytes(image) == ReferenceScaleUp(rows, 640, 480, out.w, out.h))
            << out.w << " x " << out.h;
    }
}

TEST(LoadRaw, I420IsConvertedWithTheExactFormula) {
    // (Y, U, V) stored bytes -> (B, G, R), every pixel of a 2 x 2 block.
    const struct {
        // With U and V at 128 there is no colour and all three channels equal Y. Away from that,
        // results are clamped to 0..255: the first case's blue would be negative and is stored as
        // 0.
        uint8_t y, u, v;
        uint8_t b, g, r;
    } cases[] = {
        {94, 28, 228, 0, 56, 234},      // G lands just below 57 in this grouping
        {100, 128, 228, 100, 28, 240},  // G 28.586 truncated
        {0, 0, 0, 0, 135, 0},           {255, 255, 255, 255, 120, 255},
        {128, 128, 128, 128, 128, 128},
    };
    for (const auto& c : cases) {
        CSnapshotImage image({640, 480});
        ASSERT_EQ(Load(image,
                       RawFileBuilder::I420(2, 2, I420Block(c.y, c.y, c.y, c.y, c.u, c.v)).Bytes()),
                  IMG_OK);
        const uint8_t* p = image.Pixels();
        // A row is 6 pixel bytes and 2 filler bytes, so the four pixels start at 0, 3, 8 and 11.
        // One chroma pair serves them all, so each must hold the same colour.
        for (const int at : {0, 3, 8, 11}) {
            EXPECT_EQ(p[at + 0], c.b) << int(c.y) << "," << int(c.u) << "," << int(c.v);
            EXPECT_EQ(p[at + 1], c.g) << int(c.y) << "," << int(c.u) << "," << int(c.v);
            EXPECT_EQ(p[at + 2], c.r) << int(c.y) << "," << int(c.u) << "," << int(c.v);
        }
    }
}

TEST(LoadRaw, I420TopRowBecomesTheLastBufferRow) {
    CSnapshotImage image({640, 480});
    ASSERT_EQ(Load(image, RawFileBuilder::I420(2, 2, I420Block(10, 20, 30, 40, 128, 128)).Bytes()),
              IMG_OK);
    const uint8_t* p = image.Pixels();
    // stride 8: bottom row (30, 40) at bytes 0..5, top row (10, 20) at 8..13
    const uint8_t expected[][2] = {{0, 30}, {3, 40}, {8, 10}, {11, 20}};
    for (const auto& e : expected) {
        // U and V of 128 make blue, green and red equal to Y, so a single number identifies the
        // source sample.
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(p[e[0] + k], e[1]) << "byte " << e[0] + k;
        }
    }
}

// The I420 paths of every instruction level the CPU has.
class LoadRawI420 : public SimdLevelTest {};

TEST_P(LoadRawI420, PictureMatchesThePerPixelReference) {
    // Odd sizes reach the chroma indexing's edges; widths around a vector
    // step (16 and 32 pixels) and a chunk of steps (1024, 2048) reach the
    // joins of the vector and the table-driven loops.
    const struct {
        int32_t w, h;
    } sizes[] = {{6, 4}, {7, 5}, {1, 1}, {33, 17}, {63, 3}, {65, 2}, {97, 5}, {1041, 3}, {2111, 2}};
    for (const auto& s : sizes) {
        const uint64_t need = I420PayloadBytes(s.w, s.h);
        // The seed is made from the size, so each size has its own bytes and a failure can be
        // repeated.
        const std::vector<uint8_t> planes = RandomBytes(need, s.w * 100 + s.h);
        CSnapshotImage image({640, 480});
        ASSERT_EQ(Load(image, RawFileBuilder::I420(s.w, s.h, planes).Bytes()), IMG_OK);
        const uint32_t stride = RowStride(s.w);
        const int w = s.w;
        const int h = s.h;
        for (int i = 0; i < h; ++i) {
            for (int j = 0; j < w; ++j) {
                // The chroma row step is w / 2 rounded down, also for odd widths. In 7 x 5 the
                // last pixel (4, 6) has c = 2 x 3 + 3 = 9. V starts at 5 x 35 / 4 = 43, so byte 52
                // is read and the payload needs 53 bytes, one more than 35 x 3 / 2 rounded down.
                // The kernels must use the same indexes, and I420PayloadBytes must cover them.
                const int c = (i / 2) * (w / 2) + j / 2;
                uint8_t bgr[3];
                ReferenceYuvToBgr(planes[i * w + j], planes[w * h + c], planes[(5 * w * h) / 4 + c],
                                  bgr);
                // The payload runs from the top down and the buffer from the bottom up, so payload
                // row 0 is found in buffer row h - 1.
                const uint8_t* px = image.Pixels() + (h - 1 - i) * stride + 3 * j;
                ASSERT_EQ(std::memcmp(px, bgr, 3), 0)
                    << s.w << "x" << s.h << " at " << i << "," << j;
            }
        }
    }
}

// The plain load supplies the input for the reference upscaler, so this test covers only the
// enlarging step and its order after conversion. Whether the colours are right is left to the
// per-pixel test above.
TEST_P(LoadRawI420, EnlargedPictureIsTheConvertedPictureEnlarged) {
    const std::vector<uint8_t> planes = RandomBytes(460800, 5);
    CSnapshotImage plain({640, 480});
    ASSERT_EQ(Load(plain, RawFileBuilder::I420(640, 480, planes).Bytes()), IMG_OK);
    for (const PictureSize out :
         {PictureSize{1024, 768}, PictureSize{1280, 600}, PictureSize{640, 960}}) {
        CSnapshotImage enlarged({640, 480});
        ASSERT_EQ(
            Load(enlarged, RawFileBuilder::I420(640, 480, planes).Output(out.cx, out.cy).Bytes()),
            IMG_OK);
        EXPECT_EQ(PictureBytes(enlarged),
                  ReferenceScaleUp(PictureBytes(plain), 640, 480, out.cx, out.cy))
            << out.cx << " x " << out.cy;
    }
}

// The row filler that the conversion makes is zero, whatever the buffer held
// before: stale heap bytes, or an RGB24 picture's own filler. The same
// snapshot then saves as the same bytes on every build.
TEST_P(LoadRawI420, SavedBitmapHasZeroFillerWhateverTheBufferHeld) {
    // 3 x 3: rows of 9 pixel bytes and 3 filler bytes; 14 payload bytes.
    const std::vector<uint8_t> planes = RandomBytes(14, 77);
    const std::vector<uint8_t> raw = RawFileBuilder::I420(3, 3, planes).Bytes();
    // 24 header bytes and 14 payload bytes. By the indexing above, V starts at 11 and its highest
    // index is 2, so byte 13 is the last one read.
    ASSERT_EQ(raw.size(), 38u);

    // All zero to begin with: the loops below set only the 9 pixel bytes of each row, so the 3
    // filler bytes stay expected as 0.
    std::vector<uint8_t> expected(54 + 3 * 12, 0);
    // The first 26 header bytes: file size 54 + 36 = 90, pixels at 54, info header of 40, width 3
    // and height 3.
    const uint8_t header[26] = {'B', 'M', 90, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0,
                                0,   40,  0,  0, 0, 3, 0, 0, 0, 3, 0,  0, 0};
    std::memcpy(expected.data(), header, sizeof header);
    // The other 28 header bytes; the ten not listed are zero.
    const uint8_t tail[28] = {1, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x12, 0x0B, 0, 0, 0x12, 0x0B};
    std::memcpy(expected.data() + 26, tail, sizeof tail);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const int c = (i / 2) + j / 2;
            ReferenceYuvToBgr(planes[3 * i + j], planes[9 + c], planes[11 + c],
                              &expected[54 + (2 - i) * 12 + 3 * j]);
        }
    }

    TestAllocator stale;
    // Fills new buffers with a value that is not zero, so any filler byte the conversion skipped
    // would reach the saved file.
    stale.fillNewBuffers = 0xA5;
    CSnapshotImage fresh({640, 480}, stale);
    CSnapshotImage reused({640, 480});
    // Four rows make 48 bytes, more than the 36 the I420 picture needs, so the reused image keeps
    // this buffer. RGB24 rows are copied with their filler, which leaves the marker bytes exactly
    // where the conversion must write zeros.
    std::vector<uint8_t> rgb(4 * 12, 0x11);
    for (int row = 0; row < 4; ++row) {
        std::memcpy(&rgb[row * 12 + 9], "SEC", 3);
    }
    ASSERT_EQ(Load(reused, RawFileBuilder::Rgb24(3, 4, rgb).Bytes()), IMG_OK);
    for (CSnapshotImage* image : {&fresh, &reused}) {
        ASSERT_EQ(Load(*image, raw), IMG_OK);
        CMemoryFile out;
        ASSERT_EQ(image->SaveBitmap(out), IMG_OK);
        EXPECT_EQ(out.Bytes(), expected) << (image == &fresh ? "fresh image" : "reused image");
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LoadRawI420, EverySimdLevel(), SimdLevelName);

TEST(LoadRaw, I420WorkBufferIsTwiceThePayload) {
    const std::vector<uint8_t> planes = RandomBytes(460800, 5);
    CSnapshotImage plain({640, 480});
    ASSERT_EQ(Load(plain, RawFileBuilder::I420(640, 480, planes).Bytes()), IMG_OK);
    // 2 x 460800 = 921600, although no enlargement is asked for.
    EXPECT_EQ(plain.WorkCapacity(), 921600u);
}

TEST(LoadRaw, Rgb24PayloadLongerThanThePictureIsAccepted) {
    std::vector<uint8_t> rows = AsymmetricPicture(6, 5, 6);
    const std::vector<uint8_t> picture = rows;
    // The payload has 137 bytes and the picture needs 5 x 20 = 100; the last 37 must not show. The
    // image starts with room for 2 x 2 only, so this load must also grow its buffer.
    rows.resize(rows.size() + 37, 0xAB);
    CSnapshotImage image({2, 2});
    ASSERT_EQ(Load(image, RawFileBuilder::Rgb24(6, 5, rows).Bytes()), IMG_OK);
    EXPECT_EQ(PictureBytes(image), picture);
}

TEST(LoadRaw, EmptyPictureSizesLoadAsAValidEmptyPicture) {
    CSnapshotImage image({640, 480});
    ASSERT_EQ(Load(image, RawFileBuilder::Rgb24(5, 0, {}).Bytes()), IMG_OK);
    EXPECT_EQ(SizeOf(image).cx, 5);
    EXPECT_EQ(SizeOf(image).cy, 0);
    EXPECT_EQ(image.FileHeader().bfSize, 54u);
}

// Every file refused for its content: IMG_BAD_FORMAT, and the picture loaded
// before stays valid, with its size and its pixels.
TEST(LoadRaw, RefusedFilesLeaveThePreviousPicture) {
    const std::vector<uint8_t> vga = Vga(7);
    // Takes the payload length apart from the size, so that the two can disagree.
    auto rgb = [](int32_t w, int32_t h, size_t bytes) {
        return RawFileBuilder::Rgb24(w, h, std::vector<uint8_t>(bytes, 0x55));
    };
    auto withFormat = [&](uint8_t format) {
        // 16 bytes are right for 2 x 2, which leaves the format as the only ground for refusal.
        RawFileBuilder b = rgb(2, 2, 16);
        b.header.format = format;
        return b.Bytes();
    };
    auto withHeaderSize = [&](uint16_t size) {
        RawFileBuilder b = rgb(2, 2, 0);
        b.header.dataSize = 0;
        b.header.headerSize = size;
        std::vector<uint8_t> bytes = b.Bytes();
        bytes.resize(size - 1);  // ends one byte short of its header
        return bytes;
    };
    // Only a 640 x 480 payload makes the loader look at the output fields, so every output case is
    // built on one.
    auto vgaTo = [&](int32_t w, int32_t h) {
        return RawFileBuilder::Rgb24(640, 480, vga).Output(w, h).Bytes();
    };
    auto shortHeaderVga = [&](uint16_t headerSize) {
        RawFileBuilder b = RawFileBuilder::Rgb24(640, 480, vga).Output(800, 600);
        // A missing field reads as 0: with 20 bytes the output is 800 x 0, with 16 it is 0 x 0,
        // and neither is an allowed size.
        b.header.headerSize = headerSize;  // cuts one or both output fields
        return b.Bytes();
    };
    auto i420 = [](int32_t w, int32_t h, uint32_t dataSize) {
        RawFileBuilder b = RawFileBuilder::I420(w, h, std::vector<uint8_t>(dataSize, 0x80));
        return b.Bytes();
    };
    // Declares sizes far beyond the 64 bytes present. These must be refused by arithmetic that
    // can't wrap: 65536 x 3 x 65536 is a multiple of 2^32, so a 32-bit product would be 0 and seem
    // to fit. Twice 0x80000000 wraps to 0 in the same way.
    auto declaring = [&](int32_t w, int32_t h, uint32_t dataSize, uint8_t format) {
        RawFileBuilder b = rgb(w, h, 64);
        b.header.format = format;
        b.header.dataSize = dataSize;
        return b.Bytes();
    };
    auto truncated = [&]() {
        // The header is right and the file is one byte too short. The length check finds this
        // before the payload is read, so it counts as bad content and not as a read error.
        std::vector<uint8_t> bytes = RawFileBuilder::Rgb24(640, 480, vga).Bytes();
        bytes.pop_back();
        return bytes;
    };

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty file", {}},
        {"one byte", {24}},
        {"ends inside a 24-byte header", withHeaderSize(24)},
        {"ends inside a 40-byte header", withHeaderSize(40)},
        {"format 2", withFormat(2)},
        {"format 255", withFormat(255)},
        {"negative width", rgb(-2, 2, 16).Bytes()},
        {"negative height", rgb(2, -2, 16).Bytes()},
        {"output smaller than 640 x 480", vgaTo(320, 240)},
        {"output 0 x 0", vgaTo(0, 0)},
        {"output width without a table", vgaTo(700, 600)},
        {"output height without a table", vgaTo(800, 500)},
        {"output narrower, taller", vgaTo(600, 960)},
        {"negative output width", vgaTo(-800, 600)},
        {"negative output height", vgaTo(800, -600)},
        {"header ends before outputHeight", shortHeaderVga(20)},
        {"header ends before both output fields", shortHeaderVga(16)},
        {"RGB24 payload one byte short", rgb(6, 5, 99).Bytes()},
        {"RGB24 payload missing", rgb(640, 480, 0).Bytes()},
        {"I420 payload one byte short", i420(6, 4, 35)},
        {"I420 odd size one byte short", i420(7, 5, I420PayloadBytes(7, 5) - 1)},
        {"file ends before its payload", truncated()},
        {"stride does not fit in 32 bits", declaring(0x7FFFFFFF, 1, 64, RAW_FORMAT_RGB24)},
        {"image size does not fit in 32 bits", declaring(65536, 65536, 64, RAW_FORMAT_RGB24)},
        {"I420 planes do not fit in 32 bits", declaring(65536, 65536, 64, RAW_FORMAT_I420)},
        {"I420 work buffer does not fit in 32 bits", declaring(2, 2, 0x80000000u, RAW_FORMAT_I420)},
    };

    CSnapshotImage image({640, 480});
    // Starts from an enlarged picture, whose size differs from every file below, so a refused load
    // that had already changed the headers would be noticed.
    ASSERT_EQ(Load(image, RawFileBuilder::Rgb24(640, 480, vga).Output(800, 600).Bytes()), IMG_OK);
    const std::vector<uint8_t> before = PictureBytes(image);
    for (const auto& c : cases) {
        // The same image goes through all cases, so damage done by one refusal would also show in
        // those after it.
        EXPECT_EQ(Load(image, c.bytes), IMG_BAD_FORMAT) << c.name;
        // Asserted, because the checks that follow read the size and the pixels, which only a
        // valid image has.
        ASSERT_TRUE(image.IsValid()) << c.name;
        EXPECT_EQ(SizeOf(image).cx, 800) << c.name;
        EXPECT_EQ(SizeOf(image).cy, 600) << c.name;
        EXPECT_EQ(image.FileHeader().bfSize, 1440054u) << c.name;
        EXPECT_TRUE(PictureBytes(image) == before) << c.name;
    }
}

TEST(LoadRaw, DeviceErrorsInvalidateTheImage) {
    const std::vector<uint8_t> bytes =
        RawFileBuilder::Rgb24(6, 5, AsymmetricPicture(6, 5, 8)).Bytes();
    const struct {
        const char* name;
        // A plain function pointer is enough, since the lambdas capture nothing.
        void (*arrange)(CMemoryFile&);
    } cases[] = {
        {"read error in the length field", [](CMemoryFile& f) { f.FailReadsAfter(0); }},
        {"read error in the header", [](CMemoryFile& f) { f.FailReadsAfter(10); }},
        {"read error in the payload", [](CMemoryFile& f) { f.FailReadsAfter(30); }},
        {"seek error", [](CMemoryFile& f) { f.FailSeeks(); }},
    };
    for (const auto& c : cases) {
        CSnapshotImage image({640, 480});
        // A good picture is loaded first, so the checks below prove that the error removed it and
        // not that there never was one.
        ASSERT_EQ(Load(image, bytes), IMG_OK);
        CMemoryFile file(bytes);
        c.arrange(file);
        // Unlike a file refused for its content, a failing device costs the picture: neither its
        // size nor a saved file can be had afterwards.
        EXPECT_EQ(image.LoadRaw(file), IMG_READ_ERROR) << c.name;
        PictureSize size = {1, 2};
        EXPECT_EQ(image.GetSize(size), IMG_NO_IMAGE) << c.name;
        CMemoryFile out;
        EXPECT_EQ(image.SaveBitmap(out), IMG_NO_IMAGE) << c.name;
        EXPECT_EQ(out.WriteCalls(), 0) << c.name;
    }
}

// A file that shrinks between the length check and the payload read.
TEST(LoadRaw, FileEndingEarlierThanItsLengthIsAReadError) {
    class ShrinkingFile : public CMemoryFile {
    public:
        using CMemoryFile::CMemoryFile;
        // Reports the 124 bytes the file had before 10 were cut off. The length check therefore
        // passes and the payload read comes up short, which must be a read error, where an honest
        // length would give a bad format.
        uint64_t GetLength() const override { return CMemoryFile::GetLength() + 10; }
    };
    std::vector<uint8_t> bytes = RawFileBuilder::Rgb24(6, 5, AsymmetricPicture(6, 5, 9)).Bytes();
    bytes.resize(bytes.size() - 10);
    CSnapshotImage image({640, 480});
    ShrinkingFile file(bytes);
    EXPECT_EQ(image.LoadRaw(file), IMG_READ_ERROR);
    EXPECT_FALSE(image.IsValid());
}

TEST(LoadRaw, AllocationFailureIsNoMemoryAndInvalidates) {
    const std::vector<uint8_t> vga = Vga(10);
    // The load needs two buffers, both larger than the 2 x 2 image has, so failing number 2 and
    // number 3 in turn covers each of them.
    for (const int failing : {2, 3}) {  // 1 is the constructor's pixel buffer
        TestAllocator allocator;
        CSnapshotImage image({2, 2}, allocator);
        // Set after the constructor, whose own allocation has already been counted. Only this one
        // number fails, so the second load below gets its buffers.
        allocator.failAllocationNumber = failing;
        EXPECT_EQ(Load(image, RawFileBuilder::Rgb24(640, 480, vga).Bytes()), IMG_NO_MEMORY)
            << "allocation " << failing;
        EXPECT_FALSE(image.IsValid());
        // The image must recover: a failed allocation may not leave a capacity behind that claims
        // memory it doesn't have.
        ASSERT_EQ(Load(image, RawFileBuilder::Rgb24(640, 480, vga).Bytes()), IMG_OK);
        EXPECT_EQ(PictureBytes(image), vga);
    }
}

TEST(LoadRaw, BuffersOnlyGrowAndAreReused) {
    TestAllocator allocator;
    CSnapshotImage image({640, 480}, allocator);
    const std::vector<uint8_t> planes = RandomBytes(460800, 11);
    // The largest output comes first: 1280 x 3 x 960 = 3686400 bytes. Every later load fits in
    // that and in the same work buffer.
    ASSERT_EQ(Load(image, RawFileBuilder::I420(640, 480, planes).Output(1280, 960).Bytes()),
              IMG_OK);
    const int afterFirst = allocator.allocations;
    EXPECT_EQ(image.PixelCapacity(), 3686400u);

    for (const auto& out : {std::pair<int, int>{1280, 960}, {640, 480}, {800, 600}}) {
        ASSERT_EQ(
            Load(image,
                 RawFileBuilder::I420(640, 480, planes).Output(out.first, out.second).Bytes()),
            IMG_OK);
    }
    EXPECT_EQ(allocator.allocations, afterFirst);
    EXPECT_EQ(image.PixelCapacity(), 3686400u);
    EXPECT_EQ(image.WorkCapacity(), 921600u);
    // One pixel buffer and one work buffer; any more would mean that an outgrown buffer was not
    // freed.
    EXPECT_EQ(allocator.live, 2);
}

// One unusually large file doesn't hold its memory for the rest of the run:
// the next load within the camera's sizes gives the buffers back, and from
// there they grow as before.
TEST(LoadRaw, BuffersGrownPastTheCamerasLargestAreGivenBack) {
    TestAllocator allocator;
    CSnapshotImage image({640, 480}, allocator);
    const std::vector<uint8_t> big = RandomBytes(I420PayloadBytes(2048, 1024), 12);
    ASSERT_EQ(Load(image, RawFileBuilder::I420(2048, 1024, big).Bytes()), IMG_OK);
    // 6291456 bytes, above the 3686400 of a 1280 x 960 picture. The work buffer, twice the payload
    // of 3145728, comes to the same number.
    EXPECT_EQ(image.PixelCapacity(), 2048u * 1024 * 3);
    EXPECT_EQ(image.WorkCapacity(), 2048u * 1024 * 3);

    const std::vector<uint8_t> small = AsymmetricPicture(320, 240, 13);
    ASSERT_EQ(Load(image, RawFileBuilder::Rgb24(320, 240, small).Bytes()), IMG_OK);
    EXPECT_EQ(PictureBytes(image), small);
    // 960 x 240 = 230400: the new buffers are as large as this picture needs, not as large as the
    // camera's largest.
    EXPECT_EQ(image.PixelCapacity(), 230400u);
    EXPECT_EQ(image.WorkCapacity(), 230400u);

    const std::vector<uint8_t> planes = RandomBytes(460800, 14);
    ASSERT_EQ(Load(image, RawFileBuilder::I420(640, 480, planes).Output(1280, 960).Bytes()),
              IMG_OK);
    // Both buffers are now exactly at the camera's largest and not past it, so the small load that
    // follows must neither free nor allocate.
    const int allocations = allocator.allocations;
    ASSERT_EQ(Load(image, RawFileBuilder::Rgb24(320, 240, small).Bytes()), IMG_OK);
    EXPECT_EQ(allocator.allocations, allocations) << "camera-sized buffers are kept";
    EXPECT_EQ(image.PixelCapacity(), 3686400u);
    EXPECT_EQ(allocator.live, 2);
}

TEST(LoadRaw, OversizedBufferServesOnWhenTheSmallerOneCanNotBeHad) {
    TestAllocator allocator;
    CSnapshotImage image({640, 480}, allocator);
    const std::vector<uint8_t> big = AsymmetricPicture(2048, 1024, 15);
    ASSERT_EQ(Load(image, RawFileBuilder::Rgb24(2048, 1024, big).Bytes()), IMG_OK);
    // From here no new buffer is granted, so giving back the large one before a smaller one is in
    // hand would leave the image with nothing.
    allocator.largestAllowed = 0;
    const std::vector<uint8_t> small = AsymmetricPicture(320, 240, 16);
    // Giving memory back is only a saving: when it can't be done the load must still succeed, in
    // the buffer that is already there.
    ASSERT_EQ(Load(image, RawFileBuilder::Rgb24(320, 240, small).Bytes()), IMG_OK);
    EXPECT_EQ(PictureBytes(image), small);
    // The capacity still reports the old size, so a later load can try again to shrink it.
    EXPECT_EQ(image.PixelCapacity(), 2048u * 1024 * 3);
}
