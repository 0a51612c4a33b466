// The viewer and the auto-saver's settings window on a 144 DPI screen
// (Wine's LogPixels 144, set by this test's fixture for every program it
// starts): the window and the size pane grow with the DPI, the picture is
// shown pixel for pixel, pane 1 shows the largest size unclipped, and the
// window fits the screen. Wine scales no program as a bitmap, so what
// proves the DPI awareness that stops Windows from doing it is the
// manifest's test; this one proves the layout.
#include <gtest/gtest.h>

#include "ViewerProbe.h"
#include "image/SnapshotImage.h"
#include "monitor/CameraDriverInterface.h"
#include "monitor/Win32TestSupport.h"
#include "support/MemoryFile.h"
#include "support/RawFileBuilder.h"

namespace {

COLORREF PictureAt(const CSnapshotImage& image, PictureSize size, int x, int y) {
    const uint8_t* p = image.Pixels() + (size.cy - 1 - y) * RowStride(size.cx) + 3 * x;
    return RGB(p[2], p[1], p[0]);
}

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// The width "1280 x 960" takes in the status bar's font.
int LargestSizeTextWidth() {
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    HFONT font = CreateFontIndirectA(&metrics.lfStatusFont);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent = {};
    GetTextExtentPoint32A(dc, "1280 x 960", 10, &extent);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    return extent.cx;
}

}  // namespace

TEST(HighDpi, PictureIsShownPixelForPixelAndTheLayoutGrowsWithTheDpi) {
    ASSERT_EQ(ScreenDpi(), 144) << "the fixture sets LogPixels 144";
    ViewerProbe probe;
    probe.Camsim("signal exit");
    ASSERT_TRUE(probe.Start());

    const std::vector<uint8_t> raw =
        RawFileBuilder::Rgb24(640, 480, AsymmetricPicture(640, 480, 11)).Bytes();
    ASSERT_TRUE(probe.Snap(raw));
    CSnapshotImage image({640, 480});
    CMemoryFile file(raw);
    ASSERT_EQ(image.LoadRaw(file), IMG_OK);
    const SIZE view = probe.ClientSize(probe.View());
    EXPECT_EQ(view.cx, 640);
    EXPECT_EQ(view.cy, 480);
    for (const POINT at : {POINT{0, 0}, POINT{1, 1}, POINT{320, 240}, POINT{639, 479}}) {
        EXPECT_EQ(probe.ScreenPixel(at.x, at.y), PictureAt(image, {640, 480}, at.x, at.y))
            << at.x << "," << at.y;
    }

    ASSERT_TRUE(probe.Snap(VgaRaw(RAW_FORMAT_I420, 1280, 960, 4)));
    EXPECT_EQ(probe.StatusPane(1), "1280 x 960");
    const RECT pane = probe.StatusPaneRect(1);
    EXPECT_GE(pane.right - pane.left, 50 * 144 / 96) << "the 96-DPI width, scaled";
    EXPECT_GT(pane.right - pane.left, LargestSizeTextWidth()) << "the text is not clipped";

    RECT frame = {};
    GetWindowRect(probe.Frame(), &frame);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_LE(frame.right - frame.left, screenWidth);
    EXPECT_LE(frame.bottom - frame.top, screenHeight);
    EXPECT_TRUE(probe.Stop());
}

// The auto-saver's settings window is laid out in dialog units of the
// system's font, which grows with the DPI: 290 units across are about 435
// pixels at 96 DPI and half as many again at 144. It still fits the screen.
TEST(HighDpi, TheSettingsWindowGrowsWithTheDpi) {
    const std::string autosave = WindowsPathFromEnvironment("KELVARO_AUTOSAVE");
    const HANDLE process = StartProcess("\"" + autosave + "\" --settings");
    ASSERT_NE(process, nullptr);
    HWND dialog = nullptr;
    ASSERT_TRUE(Eventually([&] {
        dialog = FindWindowW(L"#32770", L"Kelvaro settings");
        return dialog != nullptr && IsWindowVisible(dialog);
    }));
    RECT client = {};
    GetClientRect(dialog, &client);
    EXPECT_GE(client.right, 600) << "not scaled for 144 DPI";
    RECT window = {};
    GetWindowRect(dialog, &window);
    EXPECT_GE(window.left, 0);
    EXPECT_GE(window.top, 0);
    EXPECT_LE(window.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_LE(window.bottom, GetSystemMetrics(SM_CYSCREEN));
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(WaitForSingleObject(process, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(process);
}
