// kelvaro-show, the Start menu's "Kelvaro": the last snapshot in the
// viewer's window, with the viewer started first when it isn't running, and
// a message box for what can't be shown. Both programs run from one folder,
// as installed.
#include <gtest/gtest.h>

#include <string>

#include "ViewerProbe.h"
#include "monitor/CameraDriverInterface.h"
#include "monitor/Win32TestSupport.h"
#include "support/RawFileBuilder.h"

namespace {

// A message box of kelvaro-show's: its text, once it shows.
std::string MessageBoxText(HWND& box) {
    if (!WaitFor([&] { return (box = FindWindowA("#32770", "Kelvaro")) != nullptr; }, 10000)) {
        return "<no message box>";
    }
    char text[1024] = {};
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    return text;
}

class ShowLastSnapshot : public ::testing::Test {
protected:
    void SetUp() override {
        folder = probe.TempPath("installed");
        CreateDirectoryA(folder.c_str(), nullptr);
        show = folder + "\\kelvaro-show.exe";
        ASSERT_TRUE(
            CopyFileA(WindowsPathFromEnvironment("KELVARO_SHOW").c_str(), show.c_str(), FALSE));
        EndViewer();
        // The copy a test before started may still be ending: its file is
        // held until its process is gone.
        const std::string viewer = WindowsPathFromEnvironment("KELVARO_EXE");
        ASSERT_TRUE(WaitFor(
            [&] { return CopyFileA(viewer.c_str(), (folder + "\\kelvaro.exe").c_str(), FALSE); },
            10000));
        DeleteFileA(camera::kRawSnapshotPath);
    }
    void TearDown() override { EndViewer(); }

    // Ends a running viewer and waits until its process has closed its
    // single-instance mutex, as it does on its way out.
    void EndViewer() {
        probe.Camsim("signal exit");
        WaitFor(
            [] {
                const HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, camera::kInstanceMutex);
                if (mutex != nullptr) {
                    CloseHandle(mutex);
                }
                return mutex == nullptr;
            },
            10000);
    }

    // Runs kelvaro-show; its exit code once it ended.
    DWORD Show(const std::function<void()>& meanwhile = {}) {
        const HANDLE process = StartProcess("\"" + show + "\"");
        if (process == nullptr) {
            return 99;
        }
        if (meanwhile) {
            meanwhile();
        }
        DWORD code = 99;
        if (WaitForSingleObject(process, 20000) == WAIT_OBJECT_0) {
            GetExitCodeProcess(process, &code);
        }
        CloseHandle(process);
        return code;
    }

    // Runs kelvaro-show, which is to say something in a message box: what it
    // said, answered with OK; its exit code.
    DWORD ShowAndAnswer(std::string& said) {
        return Show([&] {
            HWND box = nullptr;
            said = MessageBoxText(box);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        });
    }

    ViewerProbe probe;
    std::string folder;
    std::string show;
};

}  // namespace

TEST_F(ShowLastSnapshot, StartsTheViewerWhenItIsntRunningAndShowsTheSnapshot) {
    ASSERT_TRUE(ViewerProbe::WriteRawFile(
        RawFileBuilder::Rgb24(320, 240, AsymmetricPicture(320, 240, 3)).Bytes()));
    EXPECT_EQ(Show(), 0u);
    ASSERT_TRUE(WaitFor([&] { return probe.FrameVisible(); }, 10000)) << "nothing shown";
    EXPECT_TRUE(WaitFor([&] { return probe.StatusPane(1) == "320 x 240"; }, 10000));

    // Hidden again, and shown again by the running viewer.
    ShowWindow(probe.Frame(), SW_HIDE);
    ASSERT_TRUE(WaitFor([&] { return !probe.FrameVisible(); }, 5000));
    ASSERT_TRUE(ViewerProbe::WriteRawFile(
        RawFileBuilder::Rgb24(160, 120, AsymmetricPicture(160, 120, 4)).Bytes()));
    EXPECT_EQ(Show(), 0u);
    EXPECT_TRUE(WaitFor([&] { return probe.FrameVisible(); }, 10000));
    EXPECT_TRUE(WaitFor([&] { return probe.StatusPane(1) == "160 x 120"; }, 10000));
}

// No raw file, or one the viewer would refuse: a message box says so, and
// no viewer is started for it.
TEST_F(ShowLastSnapshot, SaysWhenThereIsNothingToShowAndWhy) {
    struct Case {
        const char* name;
        std::vector<uint8_t> raw;  // none: no raw file
        const char* says;
    };
    const Case cases[] = {
        {"no raw file", {}, "No snapshot yet: press the camera's button."},
        {"a refused raw file",
         {0x18, 0x00, 0x07},
         "The last snapshot can't be shown:\n\nC:\\VXRA862.RAW: the file ends inside its "
         "header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileA(camera::kRawSnapshotPath);
        if (!c.raw.empty()) {
            ASSERT_TRUE(ViewerProbe::WriteRawFile(c.raw));
        }
        std::string said;
        const DWORD code = ShowAndAnswer(said);
        EXPECT_EQ(code, 1u);
        EXPECT_EQ(said, c.says);
        EXPECT_EQ(probe.Frame(), nullptr) << "a viewer was started";
    }
}

// Copied without the viewer: it says that Kelvaro can't be started, and why.
TEST_F(ShowLastSnapshot, SaysWhenTheViewerCantBeStarted) {
    ASSERT_TRUE(
        ViewerProbe::WriteRawFile(RawFileBuilder::Rgb24(8, 6, AsymmetricPicture(8, 6, 5)).Bytes()));
    ASSERT_TRUE(DeleteFileA((folder + "\\kelvaro.exe").c_str()));
    std::string said;
    const DWORD code = ShowAndAnswer(said);
    EXPECT_EQ(code, 1u);
    EXPECT_EQ(said.rfind("Kelvaro can't be started: ", 0), 0u) << said;
    EXPECT_GT(said.size(), std::string("Kelvaro can't be started: ").size()) << "no reason given";
    EXPECT_EQ(probe.Frame(), nullptr);
}
