#include "image/SnapshotFiles.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(refused.reason, "out.png: a picture of 0 x 0 can't be stored as PNG");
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
