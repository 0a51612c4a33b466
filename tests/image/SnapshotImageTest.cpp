/*
 * Pins down what a CSnapshotImage holds between construction and destruction, before a picture is
 * loaded: its buffers, both BMP headers and its validity. TestAllocator stands behind some images
 * to make an allocation fail or to count the live blocks.
 */
#include "image/SnapshotImage.h"

#include <gtest/gtest.h>

#include "support/TestAllocators.h"

TEST(SnapshotImage, ConstructedImageIsBlankAndInvalid) {
    CSnapshotImage image({640, 480});
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.PixelCapacity(), 921600u);
    EXPECT_EQ(image.WorkCapacity(), 0u);

    const BmpFileHeader& f = image.FileHeader();
    EXPECT_EQ(f.bfType, 0x4D42);
    // 640 x 480 x 3 = 921,600 bytes of pixels, plus 14 + 40 = 54 bytes of headers.
    EXPECT_EQ(f.bfSize, 921654u);
    EXPECT_EQ(f.bfReserved1, 0);
    EXPECT_EQ(f.bfReserved2, 0);
    EXPECT_EQ(f.bfOffBits, 54u);

    const BmpInfoHeader& i = image.InfoHeader();
    EXPECT_EQ(i.biSize, 40u);
    EXPECT_EQ(i.biWidth, 640);
    EXPECT_EQ(i.biHeight, 480);
    EXPECT_EQ(i.biPlanes, 1);
    EXPECT_EQ(i.biBitCount, 24);
    EXPECT_EQ(i.biCompression, 0u);
    EXPECT_EQ(i.biSizeImage, 0u);
    EXPECT_EQ(i.biXPelsPerMeter, 2834);
    EXPECT_EQ(i.biYPelsPerMeter, 2834);
    EXPECT_EQ(i.biClrUsed, 0u);
    EXPECT_EQ(i.biClrImportant, 0u);

    // The odd starting values show that a refused GetSize leaves its argument alone.
    PictureSize size = {7, 9};
    EXPECT_EQ(image.GetSize(size), IMG_NO_IMAGE);
    EXPECT_EQ(size.cx, 7);
    EXPECT_EQ(size.cy, 9);
}

// -3 x -4 multiplies to a positive 12, so the sign of each side matters, not that of the product.
TEST(SnapshotImage, EmptyOrNegativeSizesGiveAnEmptyBuffer) {
    for (const PictureSize size : {PictureSize{0, 480}, PictureSize{640, 0}, PictureSize{-3, -4}}) {
        CSnapshotImage image(size);
        EXPECT_EQ(image.PixelCapacity(), 0u);
        EXPECT_EQ(image.FileHeader().bfSize, 54u);
        EXPECT_NE(image.Pixels(), nullptr);
        EXPECT_FALSE(image.IsValid());
    }
}

TEST(SnapshotImage, FailedConstructionLeavesAnEmptyImageWithAFullFileHeader) {
    TestAllocator allocator;
    allocator.failAllocationNumber = 1;
    CSnapshotImage image({640, 480}, allocator);
    // A failed allocation gives a null buffer, whereas an empty size above still gives a non-null
    // one.
    EXPECT_EQ(image.Pixels(), nullptr);
    EXPECT_EQ(image.PixelCapacity(), 0u);
    EXPECT_EQ(image.InfoHeader().biWidth, 0);
    EXPECT_EQ(image.InfoHeader().biHeight, 0);
    EXPECT_EQ(image.FileHeader().bfType, 0x4D42);
    EXPECT_EQ(image.FileHeader().bfOffBits, 54u);
    EXPECT_FALSE(image.IsValid());
}

TEST(SnapshotImage, DestructorReleasesBothBuffers) {
    TestAllocator allocator;
    {
        // The inner scope ends the image before the last count, while the allocator it returns its
        // memory to is still alive.
        CSnapshotImage image({4, 4}, allocator);
        EXPECT_EQ(allocator.live, 1);
    }
    EXPECT_EQ(allocator.live, 0);
}
