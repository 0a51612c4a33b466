/*
 * Checks that rendering a loaded picture leaves a matching bitmap selected in a memory DC. The
 * fixture makes a screen DC and a compatible memory DC for each test, Load fills the image from
 * raw bytes, and Selected reads back what Render left in the DC.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "image/SnapshotImage.h"
#include "support/MemoryFile.h"
#include "support/RawFileBuilder.h"

namespace {

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_screen = GetDC(nullptr);
        ASSERT_NE(m_screen, nullptr);
        m_memDC = CreateCompatibleDC(m_screen);
        ASSERT_NE(m_memDC, nullptr);
    }
    void TearDown() override {
        // The memory DC was created here and is deleted; the screen DC was borrowed with GetDC and
        // is released.
        DeleteDC(m_memDC);
        ReleaseDC(nullptr, m_screen);
    }

    void Load(CSnapshotImage& image, int w, int h, uint32_t seed) {
        CMemoryFile file(RawFileBuilder::Rgb24(w, h, AsymmetricPicture(w, h, seed)).Bytes());
        ASSERT_EQ(image.LoadRaw(file), IMG_OK);
    }

    HBITMAP Selected() { return static_cast<HBITMAP>(GetCurrentObject(m_memDC, OBJ_BITMAP)); }

    HDC m_screen = nullptr;
    HDC m_memDC = nullptr;
};

}  // namespace

TEST_F(RenderTest, SelectsABitmapOfThePicture) {
    CSnapshotImage image({640, 480});
    Load(image, 7, 5, 41);
    ASSERT_EQ(image.Render(m_screen, m_memDC), IMG_OK);
    BITMAP info = {};
    ASSERT_NE(GetObjectA(Selected(), sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 7);
    EXPECT_EQ(info.bmHeight, 5);

    // The bottom-left pixel of the picture is the first of the buffer.
    const COLORREF pixel = GetPixel(m_memDC, 0, 4);
    // GetPixel counts rows from the top, so y = 4 is the last of 5 rows, which the buffer stores
    // first, in blue, green, red order.
    const uint8_t* bgr = image.Pixels();
    EXPECT_EQ(GetRValue(pixel), bgr[2]);
    EXPECT_EQ(GetGValue(pixel), bgr[1]);
    EXPECT_EQ(GetBValue(pixel), bgr[0]);
}

TEST_F(RenderTest, EachRenderDeletesTheBitmapItReplaces) {
    CSnapshotImage image({640, 480});
    Load(image, 8, 8, 42);
    ASSERT_EQ(image.Render(m_screen, m_memDC), IMG_OK);
    const HBITMAP first = Selected();
    ASSERT_EQ(image.Render(m_screen, m_memDC), IMG_OK);
    EXPECT_NE(Selected(), first);
    // GDI can't delete a bitmap while a DC has it selected, so the new one must be selected first.
    // GetObjectType gives 0 for a dead handle.
    EXPECT_EQ(GetObjectType(first), 0u) << "the first bitmap is still alive";
}

TEST_F(RenderTest, RefusesAWindowDcAndAnInvalidImage) {
    CSnapshotImage image({640, 480});
    const HBITMAP before = Selected();
    // Neither handle is a real DC, so this result shows that the missing picture is reported ahead
    // of a bad DC.
    EXPECT_EQ(image.Render(reinterpret_cast<HDC>(1), reinterpret_cast<HDC>(2)), IMG_NO_IMAGE);
    Load(image, 4, 4, 43);
    EXPECT_EQ(image.Render(m_screen, m_screen), IMG_NOT_MEMORY_DC);
    EXPECT_EQ(Selected(), before);
}
