// The shipped 32-bit kelvaro.exe under 32-bit Wine, driven from this 64-bit
// program through the registry view a 32-bit program reads
// (KELVARO_REGISTRY_VIEW=32). Every 32-bit start is expensive where Wine runs
// through qemu, so one start serves every check.
#include <gtest/gtest.h>

#include "ViewerProbe.h"
#include "image/SnapshotImage.h"
#include "monitor/CameraDriverInterface.h"
#include "support/MemoryFile.h"
#include "support/RawFileBuilder.h"

TEST(Viewer32, StartsHiddenAnswersASnapshotAndEndsOnItsExitEvent) {
    ViewerProbe probe;
    probe.Camsim("signal exit");
    ASSERT_TRUE(probe.Start());
    Sleep(1000);  // a few polls
    ASSERT_NE(probe.Frame(), nullptr);
    EXPECT_FALSE(probe.FrameVisible());

    const std::vector<uint8_t> raw =
        RawFileBuilder::I420(640, 480, RandomBytes(460800, 32)).Output(800, 600).Bytes();
    ASSERT_TRUE(ViewerProbe::WriteRawFile(raw));
    ASSERT_TRUE(ViewerProbe::WriteStatus(camera::kStatusNewSnapshot));
    ASSERT_TRUE(ViewerProbe::WaitForStatus(camera::kStatusHandedOn, 60000)) << "no answer 2";
    ASSERT_TRUE(probe.WaitShown());
    EXPECT_TRUE(probe.FrameVisible());
    EXPECT_TRUE(probe.FrameTopmost());
    // Pane 1 names the picture's size. Where Wine runs through qemu, another
    // process can't read the viewer's memory (qemu moves its address space),
    // so there the text's length stands in for it, and the window's size and
    // scroll range, which other processes can read, say the rest.
    const auto paneShowsSize = [&] {
        const std::string pane = probe.StatusPane(1);
        return pane == "800 x 600" || (pane.empty() && probe.StatusPaneLength(1) == 9);
    };
    EXPECT_TRUE(Eventually(paneShowsSize, 30000))
        << "pane 1 reads \"" << probe.StatusPane(1) << "\", " << probe.StatusPaneLength(1)
        << " characters";
    const int statusBar = probe.ClientSize(GetDlgItem(probe.Frame(), 0xE801)).cy;
    const SIZE frame = probe.ClientSize(probe.Frame());
    EXPECT_EQ(frame.cx, 640 + GetSystemMetrics(SM_CXHSCROLL));
    EXPECT_EQ(frame.cy, statusBar + 480 + GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(probe.Scroll(SB_HORZ, 2), 160);
    EXPECT_EQ(probe.Scroll(SB_VERT, 2), 120);

    // The pixels on screen are the 64-bit pipeline's, at the view's offsets.
    CSnapshotImage image({640, 480});
    CMemoryFile file(raw);
    ASSERT_EQ(image.LoadRaw(file), IMG_OK);
    const SIZE client = probe.ClientSize(probe.View());
    const auto mismatches = [&] {
        int count = 0;
        for (const LONG y : {0L, client.cy / 2, client.cy - 1}) {
            for (const LONG x : {0L, client.cx / 2, client.cx - 1}) {
                const uint8_t* p = image.Pixels() + (600 - 1 - y) * RowStride(800) + 3 * x;
                count += probe.ScreenPixel(x, y) != RGB(p[2], p[1], p[0]) ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_TRUE(Eventually([&] { return mismatches() == 0; }, 30000))
        << mismatches() << " of 9 pixels differ";

    EXPECT_TRUE(probe.Stop()) << "did not end on its exit event";
}
