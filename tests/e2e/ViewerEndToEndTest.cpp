// kelvaro.exe driven as the camera driver and a user would drive it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "ViewerProbe.h"
// After windows.h.
#include <psapi.h>

#include "base/DiskFile.h"
#include "base/FileException.h"
#include "base/win32/WideText.h"
#include "image/SnapshotImage.h"
#include "monitor/CameraDriverInterface.h"
#include "support/MemoryFile.h"
#include "support/RawFileBuilder.h"
#include "version.h"

namespace {

// Each test runs the real viewer as a separate process, hands it pictures through the raw snapshot
// file and the driver's status value, and judges it from outside by its windows, scroll bars,
// screen pixels and saved files. The Viewer fixture starts a viewer before each test and stops it
// afterwards; Expected loads the same raw bytes in the test's own process and gives the reference
// pixels and bitmap. Status 3 announces a snapshot and status 2 is the viewer's answer. The raw
// file's path, the events, the registry values and the single-instance mutex are shared by the
// whole machine, so these tests can't run side by side.
constexpr UINT kSaveAs = 0xE103;
constexpr UINT kAbout = 0xE140;
constexpr UINT kExit = 0xE141;

std::vector<uint8_t> PlainRaw(int w, int h, uint32_t seed) {
    return RawFileBuilder::Rgb24(w, h, AsymmetricPicture(w, h, seed)).Bytes();
}

// The picture a raw file yields, loaded as the viewer loads it.
struct Expected {
    // A constructor can't use the fatal ASSERT checks, which return from the function, so a failed
    // load is recorded and construction goes on.
    explicit Expected(const std::vector<uint8_t>& raw) : image({640, 480}) {
        CMemoryFile file(raw);
        EXPECT_EQ(image.LoadRaw(file), IMG_OK);
        image.GetSize(size);
    }
    // The colour of the picture's pixel (x, y), y counted from the top.
    COLORREF At(int x, int y) const {
        // Rows are stored bottom first: in a picture 240 high, y = 0 is stored row 239 and y = 239
        // is row 0. The bytes of a pixel lie blue, green, red, so they are swapped for RGB.
        // Nothing is range-checked; x and y must lie inside `size`.
        const uint8_t* p = image.Pixels() + (size.cy - 1 - y) * RowStride(size.cx) + 3 * x;
        return RGB(p[2], p[1], p[0]);
    }
    std::vector<uint8_t> Bitmap() const {
        CMemoryFile out;
        image.SaveBitmap(out);
        return out.Bytes();
    }
    CSnapshotImage image;
    PictureSize size = {};
};

// Returns 0 when the attributes can't be read, so a missing file and an empty one look alike.
uint64_t FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
        return 0;
    }
    // The high half is widened to 64 bits before the shift; shifting a 32-bit value by 32 would be
    // undefined.
    return (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

class Viewer : public ::testing::Test {
protected:
    // The raw file is deleted before the start, so the viewer can't come upon a picture left by an
    // earlier test.
    void SetUp() override {
        probe.Camsim("signal exit");  // a viewer left over by another run
        DeleteFileA(camera::kRawSnapshotPath);
        ASSERT_TRUE(probe.Start());
    }
    // Runs even when a fatal check ended the test body early, so the viewer is stopped then too. A
    // viewer that doesn't end properly fails an otherwise passing test.
    void TearDown() override { EXPECT_TRUE(probe.Stop()); }

    // The picture on screen equals the expected one at the view's offsets.
    void ExpectPixelsMatch(const Expected& expected, const char* when) {
        const SIZE client = probe.ClientSize(probe.View());
        // The second argument of Scroll picks the value: 0 is the position, 1 the page and 2 the
        // maximum, as the table of sizes below uses them.
        const int h = probe.Scroll(SB_HORZ, 0);
        const int v = probe.Scroll(SB_VERT, 0);
        int mismatches = 0;
        const int xs[] = {0, 1, client.cx / 3, client.cx / 2, client.cx - 2, client.cx - 1};
        const int ys[] = {0, 1, client.cy / 3, client.cy / 2, client.cy - 2, client.cy - 1};
        for (int y : ys) {
            for (int x : xs) {
                // Points beyond the picture have no expected colour and reading them would leave
                // the pixel buffer.
                if (x + h >= expected.size.cx || y + v >= expected.size.cy) {
                    continue;
                }
                // The count goes up only when the colours differ, because && stops before it
                // otherwise. The first three differences are reported one by one, the rest only in
                // the total.
                if (probe.ScreenPixel(x, y) != expected.At(x + h, y + v) && ++mismatches <= 3) {
                    ADD_FAILURE() << when << ": pixel " << x << "," << y << " at offset " << h
                                  << "," << v;
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << when;
    }

    // Looks for the edit box in three places: inside a combo box within control 0x47C, directly
    // within that control, and last as control 0x480 of the dialog itself. The fatal check leaves
    // only this helper, not the calling test.
    void SetSaveName(HWND dialog, const std::string& name) {
        HWND box = GetDlgItem(dialog, 0x47C);
        HWND edit = box ? FindWindowExA(box, nullptr, "ComboBox", nullptr) : nullptr;
        edit = edit ? FindWindowExA(edit, nullptr, "Edit", nullptr) : nullptr;
        if (edit == nullptr && box != nullptr) {
            edit = FindWindowExA(box, nullptr, "Edit", nullptr);
        }
        if (edit == nullptr) {
            edit = GetDlgItem(dialog, 0x480);
        }
        ASSERT_NE(edit, nullptr) << "no file name box in the Save dialog";
        const std::wstring wide = WideFromUtf8(name);
        // The system carries WM_SETTEXT's string over to the other process. The wide form keeps
        // characters outside the ANSI code page.
        SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    }

    HWND OpenSaveDialog() {
        // Posted, not sent: SendMessage would not return while the command is being handled, and a
        // modal dialog keeps it busy until it closes. The result is null when no dialog appears in
        // time.
        PostMessageA(probe.Frame(), WM_COMMAND, kSaveAs, 0);
        HWND dialog = nullptr;
        Eventually([&] { return (dialog = FindOwnedDialog(probe.Frame())) != nullptr; });
        return dialog;
    }

    ViewerProbe probe;
};

}  // namespace

// A window-layer call that fails at a hidden start reaches kelvaro.log: a
// mutex holding the refresh event's name makes CreateEventA fail on an
// object of the wrong kind.
TEST(ViewerFailures, ACallThatFailsAtAHiddenStartIsInTheLog) {
    ViewerProbe probe;
    probe.Camsim("signal exit");  // a viewer left over by another run
    const std::string log = KelvaroLogPath("kelvaro.log");
    // The log may hold lines from earlier runs, so its length before the start marks where the new
    // text begins.
    const size_t start = ReadWholeFile(log).size();
    // The name must be taken before the viewer starts, and is kept until after Stop.
    const HANDLE squatter = CreateMutexA(nullptr, FALSE, camera::kRefreshEvent);
    ASSERT_NE(squatter, nullptr);
    probe.Start();
    // ERROR_INVALID_HANDLE, Windows' answer for a name of another kind.
    EXPECT_TRUE(Eventually([&] {
        const std::string text = FileTextSince(log, start);
        // The error number is searched from the found line onwards, so the same number in an
        // earlier line doesn't count.
        const size_t line = text.find("CreateEventA \"SnapshotRefreshEventA862\" failed: ");
        return line != std::string::npos &&
               text.find("(system error 6)", line) != std::string::npos;
    })) << FileTextSince(log, start);
    probe.Stop();
    CloseHandle(squatter);
}

TEST_F(Viewer, StartsHiddenAndRunsAsOneInstance) {
    Sleep(1000);  // a few polls
    EXPECT_NE(probe.Frame(), nullptr);
    EXPECT_FALSE(probe.FrameVisible());

    ViewerProbe second;
    EXPECT_EQ(second.Launch(), 0) << "the second instance did not end at once";
    // A wait of 0 ms only asks for the state: WAIT_TIMEOUT means the process is still running.
    // Other tests here use the same check.
    EXPECT_EQ(WaitForSingleObject(probe.Process(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_FALSE(probe.FrameVisible());
}

TEST_F(Viewer, SaveAsWithoutAPictureOpensNothing) {
    PostMessageA(probe.Frame(), WM_COMMAND, kSaveAs, 0);
    // There is no event to wait for when nothing should happen, so the test gives a dialog half a
    // second to appear.
    Sleep(500);
    EXPECT_EQ(FindOwnedDialog(probe.Frame()), nullptr);
    EXPECT_EQ(WaitForSingleObject(probe.Process(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST_F(Viewer, ExitEventEndsTheProcessAndANewOneStarts) {
    ASSERT_TRUE(probe.Snap(PlainRaw(320, 240, 1)));
    EXPECT_EQ(probe.Camsim("signal exit"), 0);
    EXPECT_EQ(WaitForSingleObject(probe.Process(), 10000), WAIT_OBJECT_0);
    // The process has already ended; Stop is called so that the probe can start another viewer.
    ASSERT_TRUE(probe.Stop());
    ASSERT_TRUE(probe.Start());
    // The earlier viewer had been showing a picture; the new one must begin hidden all the same.
    EXPECT_FALSE(probe.FrameVisible());
}

TEST_F(Viewer, ShowsEachSnapshotFittedWithBarsAndPixels) {
    const struct {
        const char* name;
        std::vector<uint8_t> raw;
        // The maximum is the part of the picture outside the view, and the page is a sixteenth of
        // it, rounded down: 800 x 600 in a view of 640 x 480 leaves 160 and 120, giving pages of
        // 10 and 7. At 641 x 480 the horizontal maximum is 1 and its page 0.
        int hPage, hMax, vPage, vMax;  // -1: bar hidden
    } cases[] = {
        {"320 x 240", PlainRaw(320, 240, 2), -1, -1, -1, -1},
        {"640 x 480", VgaRaw(RAW_FORMAT_RGB24, 640, 480, 3), -1, -1, -1, -1},
        // The horizontal bar hides the bottom rows: the vertical bar reaches them.
        {"641 x 480", PlainRaw(641, 480, 4), 0, 1, GetSystemMetrics(SM_CYHSCROLL) / 16,
         GetSystemMetrics(SM_CYHSCROLL)},
        {"800 x 600", VgaRaw(RAW_FORMAT_I420, 800, 600, 5), 10, 160, 7, 120},
        {"1024 x 768", VgaRaw(RAW_FORMAT_RGB24, 1024, 768, 6), 24, 384, 18, 288},
        {"1280 x 960", VgaRaw(RAW_FORMAT_I420, 1280, 960, 7), 40, 640, 30, 480},
    };
    const int cxh = GetSystemMetrics(SM_CXHSCROLL);
    const int cxv = GetSystemMetrics(SM_CXVSCROLL);
    for (const auto& c : cases) {
        ASSERT_TRUE(probe.Snap(c.raw)) << c.name;
        // Loaded from the same bytes, so the expected size and pixels come from the picture
        // itself, not from the case's name.
        const Expected expected(c.raw);
        const int w = expected.size.cx;
        const int h = expected.size.cy;
        EXPECT_TRUE(probe.FrameVisible()) << c.name;
        EXPECT_TRUE(probe.FrameTopmost()) << c.name;
        EXPECT_EQ(probe.StatusPane(1), std::to_string(w) + " x " + std::to_string(h)) << c.name;

        const int s = probe.ClientSize(GetDlgItem(probe.Frame(), 0xE801)).cy;
        const SIZE client = probe.ClientSize(probe.Frame());
        // The picture's part of the window is capped at 640 x 480, and a bar's thickness is added
        // beside it. So 800 x 600 gives 640 + cxh by s + 480 + cxv, where s is the status bar's
        // height, while 641 x 480 gives a height of only s + 480 and its horizontal bar covers the
        // lowest rows.
        EXPECT_EQ(client.cx, w > 640 ? 640 + cxh : (h > 480 ? 640 : w)) << c.name;
        EXPECT_EQ(client.cy, s + (h > 480 ? 480 + cxv : (w > 640 ? 480 : h))) << c.name;

        if (c.hPage >= 0) {
            EXPECT_EQ(probe.Scroll(SB_HORZ, 1), c.hPage) << c.name;
            EXPECT_EQ(probe.Scroll(SB_HORZ, 2), c.hMax) << c.name;
            EXPECT_EQ(probe.Scroll(SB_VERT, 1), c.vPage) << c.name;
            EXPECT_EQ(probe.Scroll(SB_VERT, 2), c.vMax)
                << c.name << ": view " << probe.ClientSize(probe.View()).cx << " x "
                << probe.ClientSize(probe.View()).cy << ", frame client " << client.cx << " x "
                << client.cy << ", status " << s << ", cyh " << GetSystemMetrics(SM_CYHSCROLL);
        } else {
            // Without bars the maximum must be 0, which also shows that the range of a larger
            // picture isn't left behind.
            EXPECT_EQ(probe.Scroll(SB_HORZ, 2), 0) << c.name;
            EXPECT_EQ(probe.Scroll(SB_VERT, 2), 0) << c.name;
        }
        ExpectPixelsMatch(expected, c.name);
    }
}

TEST_F(Viewer, ScrollingByThumbPageAndLineShowsThePictureAtTheNewOffset) {
    const std::vector<uint8_t> raw = VgaRaw(RAW_FORMAT_RGB24, 1280, 960, 8);
    ASSERT_TRUE(probe.Snap(raw));
    const Expected expected(raw);
    const HWND view = probe.View();
    // SendMessage returns once the view has handled the scroll, and UpdateWindow has it paint at
    // once. The short pause lets the pixels reach the screen before they are read.
    auto scroll = [&](UINT message, int code, int position) {
        SendMessageA(view, message, MAKEWPARAM(code, position), 0);
        UpdateWindow(view);
        Sleep(50);
    };
    scroll(WM_HSCROLL, SB_THUMBTRACK, 200);
    EXPECT_EQ(probe.Scroll(SB_HORZ, 0), 200);
    ExpectPixelsMatch(expected, "thumb to 200");
    scroll(WM_VSCROLL, SB_PAGEDOWN, 0);
    scroll(WM_VSCROLL, SB_LINEDOWN, 0);
    // From 0, one page and one line down come to 11 rows. The step is not the page value the bar
    // reports, which for this picture is 480 / 16 = 30.
    EXPECT_EQ(probe.Scroll(SB_VERT, 0), 11);
    ExpectPixelsMatch(expected, "page and line down");
    // The largest offsets for this picture: 1280 - 640 = 640 and 960 - 480 = 480.
    scroll(WM_HSCROLL, SB_THUMBTRACK, 640);
    scroll(WM_VSCROLL, SB_THUMBTRACK, 480);
    EXPECT_EQ(probe.Scroll(SB_HORZ, 0), 640);
    EXPECT_EQ(probe.Scroll(SB_VERT, 0), 480);
    ExpectPixelsMatch(expected, "the far corner");
    scroll(WM_HSCROLL, SB_PAGERIGHT, 0);  // already at the end
    scroll(WM_HSCROLL, SB_LEFT, 0);       // no jump to an end
    EXPECT_EQ(probe.Scroll(SB_HORZ, 0), 640);
    ExpectPixelsMatch(expected, "after scrolling past the end");
}

TEST_F(Viewer, FailedRefreshChangesNothingOnScreen) {
    const std::vector<uint8_t> raw = VgaRaw(RAW_FORMAT_RGB24, 800, 600, 9);
    ASSERT_TRUE(probe.Snap(raw));
    const Expected expected(raw);
    RECT before = {};
    GetWindowRect(probe.Frame(), &before);

    std::vector<uint8_t> bad = PlainRaw(320, 240, 10);
    bad[2] = 7;  // no such format
    // Snap succeeds although the picture is refused, so its result tells nothing about whether a
    // picture was shown. The checks below do that.
    ASSERT_TRUE(probe.Snap(bad));
    DeleteFileA(camera::kRawSnapshotPath);
    // This time there is no file at all. The viewer must still answer status 3 with 2, so the
    // driver isn't left waiting.
    EXPECT_EQ(probe.Camsim("status 3"), 0);
    EXPECT_EQ(probe.Camsim("wait-status 2"), 0);
    // The answer can come before the picture is read, so the failed load gets time to do its harm
    // before the window is compared.
    Sleep(300);

    RECT after = {};
    GetWindowRect(probe.Frame(), &after);
    EXPECT_TRUE(EqualRect(&before, &after));
    EXPECT_EQ(probe.StatusPane(1), "800 x 600");
    ExpectPixelsMatch(expected, "after failed refreshes");
}

TEST_F(Viewer, CustomClientTakesTheSnapshotsInstead) {
    // The client's key is the fixed prefix followed by the description that is set on the next
    // line; the two names must agree.
    const std::string client = std::string(camera::kClientKeyPrefix) + "E2ECam";
    ASSERT_EQ(probe.Camsim("desc E2ECam"), 0);
    ASSERT_TRUE(probe.Stop());  // the description is read at start
    ASSERT_TRUE(probe.Start());
    ASSERT_EQ(probe.Camsim("client on"), 0);
    ASSERT_TRUE(probe.Snap(PlainRaw(320, 240, 11)));
    EXPECT_FALSE(probe.FrameVisible());
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, client.c_str(), 0, KEY_READ, &key), 0);
    DWORD status = 0;
    DWORD size = sizeof status;
    RegQueryValueExA(key, camera::kSnapshotStatus, nullptr, nullptr,
                     reinterpret_cast<BYTE*>(&status), &size);
    // With a client registered, the viewer stays hidden and the client's own key carries status 1
    // for the new snapshot.
    EXPECT_EQ(status, 1u);

    // Status 0 clears the registration.
    ASSERT_EQ(probe.Camsim("status 0"), 0);
    Eventually([&] {
        // Starts at 1 so that a value that can't be found is not taken for a cleared one.
        DWORD value = 1;
        DWORD bytes = sizeof value;
        RegQueryValueExA(key, camera::kSnapshotCustomClient, nullptr, nullptr,
                         reinterpret_cast<BYTE*>(&value), &bytes);
        return value == 0;
    });
    // Read once more outside the poll, so that a failure reports the value.
    DWORD custom = 1;
    size = sizeof custom;
    RegQueryValueExA(key, camera::kSnapshotCustomClient, nullptr, nullptr,
                     reinterpret_cast<BYTE*>(&custom), &size);
    EXPECT_EQ(custom, 0u);
    RegCloseKey(key);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, client.c_str());
    // The description is removed as well; otherwise viewers started by later tests would read it
    // and look for this client's key.
    HKEY cameraKey = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, camera::kCameraKey, 0, KEY_ALL_ACCESS, &cameraKey) == 0) {
        RegDeleteValueA(cameraKey, camera::kDriverDesc);
        RegCloseKey(cameraKey);
    }
}

TEST_F(Viewer, ClosingOnlyHidesAndTheNextSnapshotShowsItAgain) {
    const struct {
        const char* name;
        UINT message;
        WPARAM wParam;
    } closes[] = {
        {"close box / Alt+F4", WM_CLOSE, 0},
        {"system menu Close", WM_SYSCOMMAND, SC_CLOSE},
        {"File > Exit", WM_COMMAND, kExit},
    };
    // Each round begins with a snapshot, so from the second round on it also proves that the
    // window hidden by the round before comes back.
    for (const auto& close : closes) {
        ASSERT_TRUE(probe.Snap(PlainRaw(320, 240, 12))) << close.name;
        ASSERT_TRUE(probe.FrameVisible()) << close.name;
        PostMessageA(probe.Frame(), close.message, close.wParam, 0);
        EXPECT_TRUE(Eventually([&] { return !probe.FrameVisible(); })) << close.name;
        // Waits 200 ms, so that a viewer which hides first and ends shortly afterwards is caught
        // too.
        EXPECT_EQ(WaitForSingleObject(probe.Process(), 200), static_cast<DWORD>(WAIT_TIMEOUT));
    }
    ASSERT_TRUE(probe.Snap(PlainRaw(320, 240, 13)));
    EXPECT_TRUE(probe.FrameVisible());
    // The driver's hide event must hide the window just as the user's ways of closing do.
    EXPECT_EQ(probe.Camsim("signal hide"), 0);
    EXPECT_TRUE(Eventually([&] { return !probe.FrameVisible(); }));
}

namespace {

// The screen at a size of its own for the test's length, then as before.
class ScreenSize {
public:
    ScreenSize(DWORD width, DWORD height) {
        DEVMODEW mode = {};
        mode.dmSize = sizeof mode;
        mode.dmPelsWidth = width;
        mode.dmPelsHeight = height;
        mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
        // `dmFields` names the members that count; the rest of the mode stays as it is.
        // CDS_FULLSCREEN makes the change temporary and stores nothing. A constructor can't report
        // failure to the test, so callers must ask Changed() first.
        m_changed = ChangeDisplaySettingsExW(nullptr, &mode, nullptr, CDS_FULLSCREEN, nullptr) ==
                    DISP_CHANGE_SUCCESSFUL;
    }
    // A null mode with no flags brings back the settings stored in the registry.
    ~ScreenSize() { ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr); }
    // A copy's destructor would restore the screen while the original is still in use.
    ScreenSize(const ScreenSize&) = delete;
    ScreenSize& operator=(const ScreenSize&) = delete;
    bool Changed() const { return m_changed; }

private:
    bool m_changed = false;
};

}  // namespace

// Moved where a larger screen had room, then shown after the screen shrank
// under it: the window comes onto the screen, whole where it fits.
TEST_F(Viewer, AWindowLeftOffAShrunkScreenIsShownOnIt) {
    ASSERT_TRUE(probe.Snap(PlainRaw(320, 240, 31)));
    // SWP_NOSIZE makes the two zeros meaningless: only the position changes. On a screen 640 wide,
    // a window starting at 500 would run past the right edge.
    SetWindowPos(probe.Frame(), nullptr, 500, 400, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    PostMessageA(probe.Frame(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(Eventually([&] { return !probe.FrameVisible(); }));
    {
        // The inner block ends the small screen: the destructor restores the old size before the
        // last part of the test.
        const ScreenSize small(640, 480);
        ASSERT_TRUE(small.Changed());
        ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
        ASSERT_TRUE(probe.Snap(PlainRaw(320, 240, 32)));
        RECT rect = {};
        GetWindowRect(probe.Frame(), &rect);
        EXPECT_GE(rect.left, 0);
        EXPECT_GE(rect.top, 0);
        EXPECT_LE(rect.right, 640);
        EXPECT_LE(rect.bottom, 480);

        // A window that can't fit the small screen, as a 640 x 480 picture's
        // can't, starts at the screen's top-left corner.
        SetWindowPos(probe.Frame(), nullptr, 500, 400, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ASSERT_TRUE(probe.Snap(VgaRaw(RAW_FORMAT_RGB24, 640, 480, 33)));
        GetWindowRect(probe.Frame(), &rect);
        EXPECT_EQ(rect.left, 0);
        EXPECT_EQ(rect.top, 0);
    }
    // On the screen's own size again, a window half on it keeps its place.
    SetWindowPos(probe.Frame(), nullptr, 500, 400, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_TRUE(probe.Snap(PlainRaw(320, 240, 34)));
    RECT rect = {};
    // The window was visible when moved here, and a new snapshot must not move it while the screen
    // has room for enough of it.
    GetWindowRect(probe.Frame(), &rect);
    EXPECT_EQ(rect.left, 500);
    EXPECT_EQ(rect.top, 400);
}

// Names outside the ANSI code page: the Save dialog and the file objects
// take them whole, where the A functions would turn them into '?'.
TEST_F(Viewer, SaveAsIntoAFolderNamedInCyrillicAndCjk) {
    const std::vector<uint8_t> raw = VgaRaw(RAW_FORMAT_RGB24, 640, 480, 21);
    ASSERT_TRUE(probe.Snap(raw));
    const std::string folder = probe.TempPath("Снимки 写真");
    CreateDirectoryW(WideFromUtf8(folder).c_str(), nullptr);
    const std::string target = folder + "\\Зимний день 冬の日.bmp";
    // A file left by an earlier run would satisfy the wait below before anything was saved.
    DeleteFileW(WideFromUtf8(target).c_str());
    HWND dialog = OpenSaveDialog();
    ASSERT_NE(dialog, nullptr);
    SetSaveName(dialog, target);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(Eventually([&] {
        return GetFileAttributesW(WideFromUtf8(target).c_str()) != INVALID_FILE_ATTRIBUTES;
    }));
    std::vector<uint8_t> saved;
    // The file can exist before the viewer has finished with it. Opening it throws while it is
    // held, so the exception counts as "not yet" and the read is tried again for up to five
    // seconds.
    Eventually(
        [&] {
            try {
                CDiskFile file(target, CFile::modeRead);
                saved.resize(file.GetLength());
                return file.Read(saved.data(), static_cast<uint32_t>(saved.size())) == saved.size();
            } catch (const CFileException&) {
                return false;
            }
        },
        5000);
    EXPECT_TRUE(saved == Expected(raw).Bitmap());
}

TEST_F(Viewer, SaveAsWritesTheSameBytesAsTheConverter) {
    const std::vector<uint8_t> raw = VgaRaw(RAW_FORMAT_I420, 1024, 768, 14);
    ASSERT_TRUE(probe.Snap(raw));
    // The reference is what the image code writes for the same raw bytes, so the saved file is
    // compared in full, headers included.
    const std::vector<uint8_t> bitmap = Expected(raw).Bitmap();

    // A name without extension gets ".bmp".
    const std::string base = probe.TempPath("saved");
    DeleteFileA((base + ".bmp").c_str());
    HWND dialog = OpenSaveDialog();
    ASSERT_NE(dialog, nullptr);
    SetSaveName(dialog, base);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(Eventually([&] { return FileExists(base + ".bmp"); }));
    EXPECT_TRUE(ReadMovedFile(base + ".bmp") == bitmap);

    // Cancel creates nothing.
    const std::string cancelled = probe.TempPath("cancelled.bmp");
    DeleteFileA(cancelled.c_str());
    dialog = OpenSaveDialog();
    ASSERT_NE(dialog, nullptr);
    SetSaveName(dialog, cancelled);
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    // Only once the dialog has gone is the missing file proof; before that, the save might still
    // be to come.
    EXPECT_TRUE(Eventually([&] { return FindOwnedDialog(probe.Frame()) == nullptr; }));
    EXPECT_FALSE(FileExists(cancelled));

    // Saving over an existing file asks first.
    const std::string existing = probe.TempPath("existing.bmp");
    FILE* file = std::fopen(existing.c_str(), "wb");
    std::fputs("old", file);
    std::fclose(file);
    dialog = OpenSaveDialog();
    ASSERT_NE(dialog, nullptr);
    SetSaveName(dialog, existing);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    HWND prompt = nullptr;
    // The question is owned by the Save dialog, not by the frame, so it is searched for from
    // there.
    ASSERT_TRUE(Eventually([&] { return (prompt = FindOwnedDialog(dialog)) != nullptr; }));
    // The three bytes of "old" must still be there: the file may be replaced only after the
    // answer.
    EXPECT_EQ(ReadWholeFile(existing).size(), 3u) << "replaced before the answer";
    PostMessageA(prompt, WM_COMMAND, IDYES, 0);
    // Polled by size, which opens no handle: a reader holding the file open
    // would make the viewer's replace of it fail (access denied).
    EXPECT_TRUE(Eventually([&] { return FileSize(existing) == bitmap.size(); }, 20000));
    EXPECT_TRUE(ReadMovedFile(existing) == bitmap)
        << "size " << ReadWholeFile(existing).size() << ", prompt still open "
        << (IsWindow(prompt) ? "yes" : "no") << ", dialog open "
        << (FindOwnedDialog(probe.Frame()) != nullptr ? "yes" : "no");
    DeleteFileA((base + ".bmp").c_str());
    DeleteFileA(existing.c_str());
}

TEST_F(Viewer, AboutBoxShowsTheVersionAndOkClosesIt) {
    ASSERT_TRUE(probe.Snap(PlainRaw(320, 240, 15)));
    PostMessageA(probe.Frame(), WM_COMMAND, kAbout, 0);
    HWND about = nullptr;
    ASSERT_TRUE(Eventually(
        [&] { return (about = FindOwnedDialog(probe.Frame(), "About Kelvaro")) != nullptr; }));
    bool versionLine = false;
    for (HWND child = GetWindow(about, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char text[128] = {};
        GetWindowTextA(child, text, sizeof text);
        // Once found, the match is kept while the walk goes on over the remaining children.
        versionLine = versionLine || std::string(text) == KELVARO_ABOUT_VERSION_TEXT;
    }
    EXPECT_TRUE(versionLine);
    PostMessageA(about, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(Eventually([&] { return !IsWindow(about); }));
    // Closing the box must leave the viewer's own window showing.
    EXPECT_TRUE(probe.FrameVisible());
}

// Snapshots of mixed sizes and formats, one after another, while the user
// scrolls and repaints all the time and saves now and then: every snapshot
// is shown, and the program's GDI objects and memory stay flat.
TEST_F(Viewer, SoakOfManySnapshotsWhileScrollingAndSaving) {
    const char* countText = std::getenv("KELVARO_SOAK_SNAPSHOTS");
    // At least a warm-up (every kind twice) and one save.
    const int count = std::max(countText ? std::atoi(countText) : 300, 40);
    const std::vector<std::vector<uint8_t>> raws = {VgaRaw(RAW_FORMAT_I420, 1280, 960, 21),
                                                    PlainRaw(320, 240, 22),
                                                    VgaRaw(RAW_FORMAT_RGB24, 800, 600, 23),
                                                    VgaRaw(RAW_FORMAT_I420, 640, 480, 24),
                                                    PlainRaw(641, 480, 25),
                                                    VgaRaw(RAW_FORMAT_RGB24, 1024, 768, 26)};
    // The pane texts are worked out beforehand, so the loop compares strings without loading each
    // picture again.
    std::vector<std::string> sizes;
    for (const auto& raw : raws) {
        const Expected expected(raw);
        sizes.push_back(std::to_string(expected.size.cx) + " x " +
                        std::to_string(expected.size.cy));
    }

    std::atomic<bool> stop{false};
    // Plays the user from a second thread, so scrolling and painting fall at arbitrary moments of
    // a picture change. `stop` is atomic because both threads use it.
    std::thread user([&] {
        for (int i = 0; !stop; ++i) {
            const HWND view = probe.View();
            // Even rounds scroll vertically, odd ones horizontally, and every third drags the
            // thumb: round 3 sends a horizontal thumb position of 3 * 37 = 111, round 4 a vertical
            // page down. Positions go up to 699, past the end for most of the pictures.
            SendMessageA(view, i % 2 ? WM_HSCROLL : WM_VSCROLL,
                         MAKEWPARAM(i % 3 == 0 ? SB_THUMBTRACK : SB_PAGEDOWN, (i * 37) % 700), 0);
            InvalidateRect(view, nullptr, FALSE);
            UpdateWindow(view);
            Sleep(5);
        }
    });

    auto measure = [&](DWORD& gdi, SIZE_T& memory) {
        gdi = GetGuiResources(probe.Process(), GR_GDIOBJECTS);
        PROCESS_MEMORY_COUNTERS counters = {};
        counters.cb = sizeof counters;
        GetProcessMemoryInfo(probe.Process(), &counters, sizeof counters);
        // The memory the process has committed, not what happens to be resident, so paging by the
        // system doesn't sway the comparison.
        memory = counters.PagefileUsage;
    };
    DWORD gdiBefore = 0;
    SIZE_T memoryBefore = 0;
    const std::string saved = probe.TempPath("soak.bmp");
    int missed = 0;
    for (int i = 0; i < count; ++i) {
        const size_t kind = static_cast<size_t>(i) % raws.size();
        // Both the handover and the size in the status pane must be right straight away; a round
        // that fails either counts once.
        if (!probe.SnapDirect(raws[kind]) || probe.StatusPane(1) != sizes[kind]) {
            ++missed;
        }
        if (i == 2 * static_cast<int>(raws.size())) {
            measure(gdiBefore, memoryBefore);  // every buffer at its largest
        }
        if (i % 60 == 30) {
            HWND dialog = OpenSaveDialog();
            ASSERT_NE(dialog, nullptr);
            SetSaveName(dialog, saved);
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
            // Later saves meet the file of the first and raise the overwrite question; a first
            // save may simply close the dialog. The wait ends on whichever comes first.
            if (HWND prompt = nullptr; Eventually([&] {
                    return (prompt = FindOwnedDialog(dialog)) != nullptr || !IsWindow(dialog);
                })) {
                if (prompt != nullptr) {
                    PostMessageA(prompt, WM_COMMAND, IDYES, 0);
                }
            }
            // The save must be finished before the next snapshot, or its dialog would still be
            // open in later rounds.
            EXPECT_TRUE(Eventually([&] { return FindOwnedDialog(probe.Frame()) == nullptr; }));
        }
    }
    // The scrolling ends before the final measurement, so that no painting is under way while it
    // is taken.
    stop = true;
    user.join();
    DWORD gdiAfter = 0;
    SIZE_T memoryAfter = 0;
    measure(gdiAfter, memoryAfter);

    std::printf("soak: %d snapshots, GDI objects %lu -> %lu, pagefile bytes %zu -> %zu\n", count,
                gdiBefore, gdiAfter, static_cast<size_t>(memoryBefore),
                static_cast<size_t>(memoryAfter));
    EXPECT_EQ(missed, 0) << "of " << count;
    if (gdiBefore == 0) {
        // Wine counts no GDI objects per process; the renderer's own tests
        // check that each bitmap it replaces is deleted.
        std::printf("soak: this system reports no GDI object counts\n");
    }
    // The limits leave a little slack for ordinary variation: two objects and 4 MiB. Losing even
    // one object per snapshot would exceed the first many times over.
    EXPECT_LE(gdiAfter, gdiBefore + 2) << "GDI objects grew";
    EXPECT_LE(memoryAfter, memoryBefore + 4 * 1024 * 1024) << "memory grew from " << memoryBefore;
    EXPECT_TRUE(FileExists(saved));
    DeleteFileA(saved.c_str());
}

// The driver may still hold the raw file when the viewer comes to read it:
// the viewer tries again while the file is held, and its window keeps
// answering meanwhile.
TEST_F(Viewer, SnapshotHeldByAnotherProcessIsShownOnceReleased) {
    ASSERT_TRUE(ViewerProbe::WriteRawFile(PlainRaw(320, 240, 31)));
    // A share mode of 0 refuses any other open of the file until this handle is closed.
    const HANDLE held = CreateFileA(camera::kRawSnapshotPath, GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(ViewerProbe::WriteStatus(camera::kStatusNewSnapshot));
    // The answer comes while the file is still locked: it acknowledges the announcement, not the
    // display of the picture.
    ASSERT_TRUE(ViewerProbe::WaitForStatus(camera::kStatusHandedOn, 10000));
    Sleep(300);
    DWORD_PTR answer = 0;
    // WM_NULL does nothing, so a reply within 200 ms shows just that the window's thread is still
    // taking messages.
    EXPECT_NE(SendMessageTimeoutA(probe.Frame(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 200, &answer), 0)
        << "the window did not answer while the file was held";
    EXPECT_FALSE(probe.FrameVisible());
    CloseHandle(held);
    EXPECT_TRUE(probe.WaitShown());
    EXPECT_TRUE(Eventually([&] { return probe.StatusPane(1) == "320 x 240"; }, 5000));
    EXPECT_TRUE(probe.FrameVisible());
}

// Another process signals the hide and refresh events every 50 ms: the
// snapshot that the driver announces meanwhile is still answered, while the
// storm goes on.
TEST_F(Viewer, SnapshotIsAnsweredWhileAnotherProcessStormsTheEvents) {
    // Opens events that the running viewer has already created; null here would mean that the
    // viewer lacks them.
    const HANDLE hide = OpenEventA(EVENT_MODIFY_STATE, FALSE, camera::kHideEvent);
    const HANDLE refresh = OpenEventA(EVENT_MODIFY_STATE, FALSE, camera::kRefreshEvent);
    ASSERT_NE(hide, nullptr);
    ASSERT_NE(refresh, nullptr);
    ASSERT_TRUE(ViewerProbe::WriteRawFile(PlainRaw(320, 240, 32)));
    std::atomic<bool> stop{false};
    std::atomic<int> signals{0};
    std::thread storm([&] {
        while (!stop) {
            // Even counts signal hide and odd ones refresh. With 25 ms between signals, each event
            // comes about every 50 ms.
            SetEvent(signals % 2 ? refresh : hide);
            ++signals;
            Sleep(25);
        }
    });
    Sleep(1000);
    ASSERT_TRUE(ViewerProbe::WriteStatus(camera::kStatusNewSnapshot));
    const bool answered = ViewerProbe::WaitForStatus(camera::kStatusHandedOn, 5000);
    // The count at the answer is compared with the count 200 ms later. Only a storm still running
    // can have raised it, so the answer came during the storm and not after it.
    const int signalsWhenAnswered = signals;
    Sleep(200);
    stop = true;
    storm.join();
    EXPECT_TRUE(answered) << "status 3 not answered during the storm";
    EXPECT_LT(signalsWhenAnswered, signals) << "the storm had ended";
    // Closed after the join, since the storm thread uses both handles until then.
    CloseHandle(hide);
    CloseHandle(refresh);
}

// The exit event comes while a large picture is being shown: the old
// instance gives up its single-instance mutex at once, a new instance
// started then runs on, and it, not the old one, answers the driver.
TEST_F(Viewer, ExitWhileALargePictureLoadsLetsANewInstanceRun) {
    // 8192 x 8192 at one and a half bytes a pixel is 100,663,296 bytes, enough to keep the viewer
    // busy while the exit event arrives.
    const std::vector<uint8_t> large =
        RawFileBuilder::I420(8192, 8192, std::vector<uint8_t>(8192 * 8192 * 3 / 2, 0x80)).Bytes();
    ASSERT_TRUE(ViewerProbe::WriteRawFile(large));
    ASSERT_TRUE(ViewerProbe::WriteStatus(camera::kStatusNewSnapshot));
    ASSERT_TRUE(ViewerProbe::WaitForStatus(camera::kStatusHandedOn, 10000));
    const HANDLE exit = OpenEventA(EVENT_MODIFY_STATE, FALSE, camera::kExitEvent);
    ASSERT_NE(exit, nullptr);
    SetEvent(exit);
    CloseHandle(exit);
    // A named mutex exists as long as someone holds a handle to it. The one opened here is closed
    // at once, or the test itself would keep the name alive.
    auto mutexGone = [] {
        const HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, camera::kInstanceMutex);
        if (mutex != nullptr) {
            CloseHandle(mutex);
        }
        return mutex == nullptr;
    };
    ASSERT_TRUE(Eventually(mutexGone, 10000));
    // The old process must still be running at this point. That shows it let go of the mutex
    // itself and not merely by ending.
    EXPECT_EQ(WaitForSingleObject(probe.Process(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the mutex went only with the process";

    // Started only after the mutex is gone; before that it would end at once as a second instance.
    ViewerProbe next;
    ASSERT_TRUE(next.Start());
    ASSERT_EQ(WaitForSingleObject(probe.Process(), 60000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(next.Process(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the new instance ended";
    // The old process has ended by now, so this answer can come only from the new one.
    ASSERT_TRUE(next.SnapDirect(PlainRaw(320, 240, 33)));
    EXPECT_EQ(next.StatusPane(1), "320 x 240");
    EXPECT_TRUE(next.Stop());
}

// The driver's status write is answered at once, not at the next poll: of
// 20 presses at moments spread over the polling period, at least 15 are
// answered within 100 ms. With the 400 ms timer alone, answers fall evenly
// across the period and that happens about 4 times in a million.
TEST_F(Viewer, ASnapshotIsAnsweredAsSoonAsTheDriverAnnouncesIt) {
    int quick = 0;
    std::vector<DWORD> spans;
    for (int press = 0; press < 20; ++press) {
        ASSERT_TRUE(ViewerProbe::WriteRawFile(PlainRaw(320, 240, 40 + press)));
        const DWORD start = GetTickCount();
        ASSERT_TRUE(ViewerProbe::WriteStatus(camera::kStatusNewSnapshot));
        ASSERT_TRUE(ViewerProbe::WaitForStatus(camera::kStatusHandedOn, 5000));
        // The unsigned difference stays right even when the tick count wraps around between the
        // two readings.
        spans.push_back(GetTickCount() - start);
        quick += spans.back() <= 100 ? 1 : 0;
        ASSERT_TRUE(probe.WaitShown());
        // The pauses run 0, 137, 274, 11, 148 and so on. 137 and 400 share no factor, so all 20
        // differ and the presses don't keep step with a 400 ms timer.
        Sleep(static_cast<DWORD>(press * 137 % 400));
    }
    std::string shown;
    for (DWORD span : spans) {
        shown += std::to_string(span) + " ";
    }
    // With the timer alone an answer within 100 ms has a chance of 100 / 400, about 5 of 20.
    // Asking for 15 still allows five slow answers on a busy machine.
    EXPECT_GE(quick, 15) << "answers after (ms): " << shown;
}
