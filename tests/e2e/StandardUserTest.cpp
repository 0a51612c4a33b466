// The real viewer and auto-saver as a standard user runs them: the driver's
// keys carry the access lists that the installer's grants make, without an
// Administrators entry, so every open asking for more than Users hold fails
// as it does on Windows. The driver keeps writing through the handles it
// opened before (StandInDriver).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

#include "StandInDriver.h"
#include "ViewerProbe.h"
#include "monitor/CameraDriverInterface.h"
#include "monitor/Win32TestSupport.h"
#include "support/RawFileBuilder.h"

namespace {

// Each test hands this description to StandInDriver, and kClientKey ends in it. The two must stay
// the same text, or the tests would watch a client key that doesn't belong to the camera they
// plugged in.
const char kDesc[] = "StandardUserCam";
const std::string kClientKey = std::string(camera::kClientKeyPrefix) + kDesc;

std::string ViewerLogSince(size_t offset) {
    return FileTextSince(KelvaroLogPath("kelvaro.log"), offset);
}

// The search resumes one character after the start of the last match, so overlapping matches count
// too: "aa" occurs twice in "aaa".
size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The Run key's path, under HKLM or HKCU.
constexpr char kRunKeyPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Deletes the two per-user values that the tests here may leave behind. A missing key or value is
// passed over without a word, so this works both as preparation and as cleanup.
void ForgetTheOwnersChoice() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kRunKeyPath, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, "KelvaroAutosave");
        RegCloseKey(key);
    }
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Kelvaro", 0, KEY_SET_VALUE, &key) ==
        ERROR_SUCCESS) {
        RegDeleteValueA(key, "AutosaveOff");
        RegCloseKey(key);
    }
}

class StandardUser : public ::testing::Test {
protected:
    // Starts from a known state: a viewer still running is told to exit, and the client key goes,
    // so that a registration left by an earlier test can't pass for a new one.
    void SetUp() override {
        probe.Camsim("signal exit");
        DeleteLocalMachineKey(kClientKey);
        // The log outlives a single test. Its length at this point is the offset from which
        // ViewerLogSince reads, so older refusals aren't counted.
        m_logStart = ReadWholeFile(KelvaroLogPath("kelvaro.log")).size();
    }
    // Runs after the test body's locals are destroyed, so the StandInDriver has already put the
    // keys' access lists back when the viewer is stopped.
    void TearDown() override { EXPECT_TRUE(probe.Stop()); }

    ViewerProbe probe;
    size_t m_logStart = 0;
};

}  // namespace

TEST_F(StandardUser, ViewerAnswersAndShowsSnapshotsOfBothFormats) {
    StandInDriver driver(kDesc);
    // The order matters: the driver opened its own handles in its constructor, before the lists
    // tighten, and the viewer starts only afterwards, so that its opens meet the restricted keys.
    ASSERT_TRUE(
        driver.Restrict(StandInDriver::kGrantedCameraKey, StandInDriver::kGrantedClientParent));
    ASSERT_TRUE(probe.Start());
    const struct {
        RawSnapshotFormat format;
        int width;
        int height;
        const char* pane;
    } snaps[] = {{RAW_FORMAT_RGB24, 800, 600, "800 x 600"},
                 {RAW_FORMAT_I420, 1024, 768, "1024 x 768"}};
    for (const auto& snap : snaps) {
        ASSERT_TRUE(driver.Snap(VgaRaw(snap.format, snap.width, snap.height, 7)));
        // Snap leaves SnapShotStatus at 3, so the second round can't pass on the status that the
        // first one left.
        ASSERT_TRUE(driver.WaitForStatus(camera::kStatusHandedOn, 10000)) << snap.pane;
        ASSERT_TRUE(probe.WaitShown());
        EXPECT_TRUE(probe.FrameVisible());
        EXPECT_EQ(probe.StatusPane(1), snap.pane);
    }
    EXPECT_EQ(ViewerLogSince(m_logStart).find("refused"), std::string::npos)
        << ViewerLogSince(m_logStart);
}

TEST_F(StandardUser, RegisteredAutosaverGetsEverySnapshot) {
    StandInDriver driver(kDesc);
    ASSERT_TRUE(
        driver.Restrict(StandInDriver::kGrantedCameraKey, StandInDriver::kGrantedClientParent));
    ASSERT_TRUE(probe.Start());
    const std::string autosave = WindowsPathFromEnvironment("KELVARO_AUTOSAVE");
    // The tick count gives each run a folder of its own, so bitmaps of an earlier run don't add to
    // the count at the end.
    const std::string folder =
        probe.TempPath("standard-user-pictures-" + std::to_string(GetTickCount()));
    const HANDLE client =
        StartProcess("\"" + autosave + "\" --format bmp --folder \"" + folder + "\"");
    ASSERT_NE(client, nullptr);
    // A failed assertion must not leave a registered client behind for the
    // tests that follow.
    struct StopAtEnd {
        // A failed ASSERT returns from the test body, which runs this destructor. It holds only a
        // reference to the path, so the string must be declared before it.
        ~StopAtEnd() {
            if (armed) {
                RunProcess("\"" + autosave + "\" --stop");
            }
        }
        const std::string& autosave;
        bool armed;
    } stopAtEnd{autosave, true};
    // Snapping before the client has registered could let the viewer show the picture, which the
    // last expectation rules out.
    ASSERT_TRUE(WaitFor(
        [] { return GetLocalMachineDword(kClientKey, camera::kSnapshotCustomClient, 0) == 1; },
        15000));
    for (uint32_t seed = 1; seed <= 2; ++seed) {
        ASSERT_TRUE(driver.Snap(VgaRaw(RAW_FORMAT_I420, 640, 480, seed)));
        ASSERT_TRUE(driver.WaitForStatus(camera::kStatusHandedOn, 10000));
        // The next Snap writes the raw file anew, so each round waits until the client's own
        // status is back at 0. Otherwise the second picture could replace the first before it is
        // saved.
        ASSERT_TRUE(WaitFor(
            [] { return GetLocalMachineDword(kClientKey, camera::kSnapshotStatus, 1) == 0; },
            15000));
    }
    EXPECT_EQ(RunProcess("\"" + autosave + "\" --stop"), 0);
    // The regular stop has been done, so the destructor needn't run a second one.
    stopAtEnd.armed = false;
    EXPECT_EQ(WaitForSingleObject(client, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(client);
    WIN32_FIND_DATAA found = {};
    int files = 0;
    const HANDLE search = FindFirstFileA((folder + "\\Snapshot *.bmp").c_str(), &found);
    // With no match there is no search handle, and the count stays 0. Otherwise the first file is
    // already found, hence the do-while.
    if (search != INVALID_HANDLE_VALUE) {
        do {
            ++files;
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    EXPECT_EQ(files, 2);
    EXPECT_FALSE(probe.FrameVisible()) << "the auto-saver took them, not the viewer";
}

// The owner's own switch needs no more than a standard user holds: the
// machine's Run key is read-only to the test here, as to a standard user,
// and the switch works all the same, under HKEY_CURRENT_USER alone.
TEST_F(StandardUser, KeepingEverySnapshotIsSwitchedWithAStandardUsersRights) {
    StandInDriver driver(kDesc);
    ASSERT_TRUE(
        driver.Restrict(StandInDriver::kGrantedCameraKey, StandInDriver::kGrantedClientParent));
    // Lives to the end of the test, so switching on and switching off both run against the
    // read-only key.
    const ReadOnlyKey runKey(HKEY_LOCAL_MACHINE, kRunKeyPath);
    ASSERT_TRUE(runKey.Restricted());
    // Clears an earlier choice, so that the client awaited below comes from this switch alone.
    ForgetTheOwnersChoice();
    ASSERT_TRUE(probe.Start());
    const std::string autosave = WindowsPathFromEnvironment("KELVARO_AUTOSAVE");
    const std::string folder =
        probe.TempPath("standard-user-keep-" + std::to_string(GetTickCount()));
    EXPECT_EQ(
        RunProcess("\"" + autosave + "\" --autostart on --format bmp --folder \"" + folder + "\""),
        0);
    EXPECT_TRUE(WaitFor(
        [] { return GetLocalMachineDword(kClientKey, camera::kSnapshotCustomClient, 0) == 1; },
        15000))
        << "no client started";
    EXPECT_EQ(GetFileAttributesA(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY))
        << "the folder is made at start";
    EXPECT_EQ(RunProcess("\"" + autosave + "\" --autostart off"), 0);
    // Read once, without waiting: the client must be deregistered by the time "--autostart off"
    // returns.
    EXPECT_EQ(GetLocalMachineDword(kClientKey, camera::kSnapshotCustomClient, 1), 0u);
    ForgetTheOwnersChoice();
}

TEST_F(StandardUser, WithTheDefaultReadGrantTheViewerLogsTheRefusalOnceAndAnswersNothing) {
    StandInDriver driver(kDesc);
    // Only the camera key's list differs from the other tests; the clients' parent keeps its
    // grant, so the refusal comes from the camera key.
    ASSERT_TRUE(
        driver.Restrict(StandInDriver::kReadOnlyCameraKey, StandInDriver::kGrantedClientParent));
    ASSERT_TRUE(probe.Start());
    ASSERT_TRUE(driver.Snap(VgaRaw(RAW_FORMAT_RGB24, 640, 480, 3)));
    // A wait that is meant to run out: it gives the viewer two seconds to answer, and to repeat
    // its log line if it were going to.
    EXPECT_FALSE(driver.WaitForStatus(camera::kStatusHandedOn, 2000));
    EXPECT_EQ(driver.Status(), camera::kStatusNewSnapshot);
    EXPECT_FALSE(probe.FrameVisible());
    // A timeout of 0 only asks for the state: WAIT_TIMEOUT means that the process hasn't ended.
    EXPECT_EQ(WaitForSingleObject(probe.Process(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the viewer runs on";
    const std::string log = ViewerLogSince(m_logStart);
    EXPECT_EQ(Occurrences(log, "refused to open the camera key"), 1u) << log;
    EXPECT_NE(log.find("an administrator repairs"), std::string::npos) << log;
}

// The uninstall's forget of the user's Run value, where the user's settings
// key refuses the copy that a rollback would need: the value stays, and the
// log says why.
TEST(StandardUserUninstall, TheRunValueStaysWhereItsCopyCantBeKept) {
    // The quotes belong to the value, since the path has a space. The same text is stored, passed
    // to --program and compared at the end.
    const std::string command = "\"C:\\Program Files\\Kelvaro\\kelvaro-autosave.exe\"";
    HKEY key = nullptr;
    // Makes the key if it is missing, so that there is one to restrict below.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Kelvaro", 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kRunKeyPath, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    // REG_SZ data counts its terminating null: the 47 characters of the command are written as 48
    // bytes.
    const LONG written = RegSetValueExA(key, "KelvaroAutosave", 0, REG_SZ,
                                        reinterpret_cast<const BYTE*>(command.c_str()),
                                        static_cast<DWORD>(command.size() + 1));
    // Closed before the result is asserted, so a failed write doesn't leave the key open.
    RegCloseKey(key);
    ASSERT_EQ(written, ERROR_SUCCESS);
    const std::string logPath = KelvaroLogPath("autosave.log");
    const size_t logStart = ReadWholeFile(logPath).size();
    {
        // The block limits the restriction to the one run of the program; the cleanup at the end
        // has to open this same key for writing.
        const ReadOnlyKey settings(HKEY_CURRENT_USER, "Software\\Kelvaro");
        ASSERT_TRUE(settings.Restricted());
        EXPECT_EQ(RunProcess("\"" + WindowsPathFromEnvironment("KELVARO_FORGET_AUTOSTART") +
                             "\" --program " + command),
                  1);
    }
    char text[MAX_PATH] = {};
    DWORD size = sizeof text;
    EXPECT_EQ(RegGetValueA(HKEY_CURRENT_USER, kRunKeyPath, "KelvaroAutosave", RRF_RT_REG_SZ,
                           nullptr, text, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(text, command);
    const std::string log = FileTextSince(logPath, logStart);
    // The expected text stops at the colon, because the system's reason follows it.
    EXPECT_NE(log.find("cannot keep a copy of HKCU\\" + std::string(kRunKeyPath) +
                       "\\KelvaroAutosave, which stays: "),
              std::string::npos)
        << log;
    // This test has no fixture to tidy up after it, so it removes the Run value it wrote itself.
    ForgetTheOwnersChoice();
}
