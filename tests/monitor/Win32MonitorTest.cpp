// The monitor against the real registry and real named events, with camsim
// playing the outside processes.
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "Win32TestSupport.h"
#include "monitor/CameraDriverInterface.h"
#include "support/RawFileBuilder.h"

namespace {

const std::string kCamera = camera::kCameraKey;

class Win32Monitor : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps the client key of one run apart from that of another.
        m_desc = "KelvaroTest" + std::to_string(GetCurrentProcessId());
        m_client = std::string(camera::kClientKeyPrefix) + m_desc;
        // A run that died before TearDown may have left keys behind. The client path must be set
        // first, because the cleaning uses it.
        CleanRegistry();
        m_camsim = WindowsPathFromEnvironment("KELVARO_CAMSIM");
        ASSERT_FALSE(m_camsim.empty()) << "KELVARO_CAMSIM is not set";
    }
    void TearDown() override { CleanRegistry(); }

    void CleanRegistry() {
        DeleteLocalMachineKey(m_client);
        DeleteLocalMachineKey(kCamera);
    }

    // The quotes keep a path with spaces in one piece. The result is camsim's exit code, or -1
    // when it couldn't be run to its end.
    int Camsim(const std::string& args) { return RunProcess("\"" + m_camsim + "\" " + args); }

    std::string m_desc;
    std::string m_client;
    std::string m_camsim;
};

// Handles closed at the end of a test.
struct Events {
    // Exit and hide are auto-reset, so one successful wait consumes the signal; refresh is
    // manual-reset and stays set until somebody resets it. A null name makes an event that other
    // processes can't open by name.
    Events(const char* exitName, const char* refreshName, const char* hideName)
        : exit(CreateEventA(nullptr, FALSE, FALSE, exitName)),
          refresh(CreateEventA(nullptr, TRUE, FALSE, refreshName)),
          hide(CreateEventA(nullptr, FALSE, FALSE, hideName)) {}
    ~Events() {
        CloseHandle(exit);
        CloseHandle(refresh);
        CloseHandle(hide);
    }
    // A copy would close the same three handles a second time.
    Events(const Events&) = delete;
    Events& operator=(const Events&) = delete;

    HANDLE exit;
    HANDLE refresh;
    HANDLE hide;
};

}  // namespace

TEST_F(Win32Monitor, HandshakeRunsAgainstTheRealRegistry) {
    Events events(nullptr, nullptr, nullptr);
    RealMonitor monitor;
    monitor.SetEvents(events.exit, events.refresh, events.hide);
    monitor.SetDriverDesc(m_desc);

    // A new snapshot with no client registered: the viewer gets it, and the
    // client key is created on the way (the NT path, access list included).
    SetLocalMachineDword(kCamera, camera::kSnapShotStatus, 3);
    // One poll takes status 3, hands the snapshot on and leaves 2 behind. The 99 in the checks is
    // what the helper returns for an unreadable value, so a missing value can't pass for an
    // expected one.
    monitor.PollSnapshotStatus();
    EXPECT_EQ(GetLocalMachineDword(kCamera, camera::kSnapShotStatus, 99), 2u);
    EXPECT_TRUE(IsSignalled(events.refresh));
    HKEY client = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, m_client.c_str(), 0, KEY_READ, &client),
              ERROR_SUCCESS);
    RegCloseKey(client);

    // A registered custom client gets the next one instead.
    ResetEvent(events.refresh);
    SetLocalMachineDword(m_client, camera::kSnapshotCustomClient, 1);
    SetLocalMachineDword(kCamera, camera::kSnapShotStatus, 3);
    monitor.PollSnapshotStatus();
    // The client's own status becomes 1 while the camera's still goes from 3 to 2.
    EXPECT_EQ(GetLocalMachineDword(m_client, camera::kSnapshotStatus, 99), 1u);
    EXPECT_EQ(GetLocalMachineDword(kCamera, camera::kSnapShotStatus, 99), 2u);
    // This means something only because refresh was reset above: a manual-reset event would still
    // be set from the first snapshot.
    EXPECT_FALSE(IsSignalled(events.refresh));

    // Status 0 hides the viewer and clears the registration.
    SetLocalMachineDword(kCamera, camera::kSnapShotStatus, 0);
    monitor.PollSnapshotStatus();
    // Hide is auto-reset, so this check also consumes the signal and can't be repeated.
    EXPECT_TRUE(IsSignalled(events.hide));
    EXPECT_EQ(GetLocalMachineDword(m_client, camera::kSnapshotCustomClient, 99), 0u);
    EXPECT_EQ(GetLocalMachineDword(m_client, camera::kSnapshotStatus, 99), 0u);
}

TEST_F(Win32Monitor, ReadsTheDriverDescriptionFromTheRegistry) {
    SetLocalMachineString(kCamera, camera::kDriverDesc, m_desc);
    Events events(nullptr, nullptr, nullptr);
    // Set before the monitor runs, so that RunMonitor returns on this thread instead of waiting
    // for ever. The description must be read even when exit is already pending.
    SetEvent(events.exit);
    RealMonitor monitor;
    monitor.SetEvents(events.exit, events.refresh, events.hide);
    monitor.RunMonitor();
    ASSERT_NE(monitor.DriverDesc(), nullptr);
    EXPECT_EQ(std::string(monitor.DriverDesc()), m_desc);
}

TEST_F(Win32Monitor, NamedEventsSignalledByAnotherProcessDriveTheLoop) {
    // The events must exist under these names before camsim runs, since it signals them from
    // another process.
    Events events(camera::kExitEvent, camera::kRefreshEvent, camera::kHideEvent);
    RealMonitor monitor;
    monitor.SetEvents(events.exit, events.refresh, events.hide);
    std::thread thread([&] { monitor.RunMonitor(); });

    // The checks up to the join are EXPECT, not ASSERT: returning early would destroy a joinable
    // std::thread, which terminates the program.
    EXPECT_EQ(Camsim("signal hide"), 0);
    // Each effect is awaited before the next signal is sent. Otherwise several events could be
    // pending at once and the order checked at the end would not be fixed.
    EXPECT_TRUE(WaitFor([&] { return monitor.Called("HideViewer"); }));
    EXPECT_EQ(Camsim("signal refresh"), 0);
    EXPECT_TRUE(WaitFor([&] { return monitor.Called("ShowSnapshot"); }));
    // Refresh is manual-reset, so the monitor has to reset it itself; left set, it would wake the
    // loop again for the same snapshot.
    EXPECT_TRUE(WaitFor([&] { return !IsSignalled(events.refresh); })) << "refresh not reset";
    EXPECT_EQ(Camsim("signal exit"), 0);
    EXPECT_TRUE(WaitFor([&] { return monitor.Called("PostClose after closing"); }));
    thread.join();
    EXPECT_EQ(monitor.Calls(),
              (std::vector<std::string>{"HideViewer", "ShowSnapshot", "ReleaseInstance",
                                        "PostClose after closing"}));
}

TEST_F(Win32Monitor, ExitSignalledWithRefreshWins) {
    Events events(camera::kExitEvent, camera::kRefreshEvent, camera::kHideEvent);
    // All three signals are sent before the monitor exists, and the events hold them until it
    // waits. The expected calls contain neither ShowSnapshot nor HideViewer, so exit alone was
    // acted on.
    EXPECT_EQ(Camsim("signal refresh"), 0);
    EXPECT_EQ(Camsim("signal hide"), 0);
    EXPECT_EQ(Camsim("signal exit"), 0);
    RealMonitor monitor;
    monitor.SetEvents(events.exit, events.refresh, events.hide);
    monitor.RunMonitor();
    EXPECT_EQ(monitor.Calls(),
              (std::vector<std::string>{"ReleaseInstance", "PostClose after closing"}));
}

TEST_F(Win32Monitor, CamsimSnapAnnouncesASnapshotWithNoViewerRunning) {
    char folder[MAX_PATH] = {};
    GetTempPathA(sizeof folder, folder);
    const std::string raw = std::string(folder) + m_desc + ".raw";
    const std::vector<uint8_t> bytes =
        RawFileBuilder::Rgb24(6, 5, AsymmetricPicture(6, 5, 1)).Bytes();
    FILE* file = std::fopen(raw.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);

    EXPECT_EQ(Camsim("snap \"" + raw + "\""), 0);
    // The status stays at 3 because no monitor is polling to turn it into 2. That is why waiting
    // for 3 succeeds below and waiting for 2 times out with 1.
    EXPECT_EQ(GetLocalMachineDword(kCamera, camera::kSnapShotStatus, 99), 3u);
    EXPECT_EQ(Camsim("wait-status 3 --timeout 100"), 0);
    EXPECT_EQ(Camsim("wait-status 2 --timeout 100"), 1);
    EXPECT_EQ(Camsim("signal exit"), 1) << "no viewer, no event";
    EXPECT_EQ(Camsim("wait-viewer --timeout 50"), 1) << "no viewer to wait for";
    // A command line that can't be understood gives 2, unlike the 1 of a command that was
    // understood but failed.
    EXPECT_EQ(Camsim("status nine"), 2);
    EXPECT_EQ(Camsim("frobnicate"), 2);
    EXPECT_EQ(Camsim("--help"), 0);
    EXPECT_EQ(Camsim("connect 55"), 0);
    EXPECT_EQ(GetLocalMachineDword(kCamera, camera::kUsbConnectOk, 99), 55u);

    // A custom client registers under the camera's description.
    EXPECT_EQ(Camsim("client on"), 1) << "no DriverDesc yet";
    // The client key's name is the prefix plus this description, so registering works only from
    // here on, and it lands in m_client.
    EXPECT_EQ(Camsim("desc " + m_desc), 0);
    EXPECT_EQ(Camsim("client on"), 0);
    EXPECT_EQ(GetLocalMachineDword(m_client, camera::kSnapshotCustomClient, 99), 1u);
    EXPECT_EQ(Camsim("client off"), 0);
    EXPECT_EQ(GetLocalMachineDword(m_client, camera::kSnapshotCustomClient, 99), 0u);
    EXPECT_EQ(Camsim("snap \"" + raw + ".missing\""), 1);
    // A file the viewer would refuse is refused, unless forced.
    const std::string bmp = raw + ".bmp";
    FILE* picture = std::fopen(bmp.c_str(), "wb");
    ASSERT_NE(picture, nullptr);
    std::fputs("BM not a raw snapshot", picture);
    std::fclose(picture);
    EXPECT_EQ(Camsim("snap \"" + bmp + "\""), 1);
    EXPECT_EQ(Camsim("snap \"" + bmp + "\" --force"), 0);
    DeleteFileA(bmp.c_str());
    // The forced file above was the last one announced, so the good one is sent again to make it
    // the copy compared below.
    EXPECT_EQ(Camsim("snap \"" + raw + "\""), 0);
    DeleteFileA(raw.c_str());

    FILE* copied = std::fopen(camera::kRawSnapshotPath, "rb");
    ASSERT_NE(copied, nullptr);
    // One byte more than expected, so that a copy that is too long shows up: with a single extra
    // byte, fread would return bytes.size() + 1. The spare byte is dropped again before the
    // contents are compared.
    std::vector<uint8_t> back(bytes.size() + 1);
    EXPECT_EQ(std::fread(back.data(), 1, back.size(), copied), bytes.size());
    std::fclose(copied);
    back.resize(bytes.size());
    EXPECT_EQ(back, bytes);
    DeleteFileA(camera::kRawSnapshotPath);
}
