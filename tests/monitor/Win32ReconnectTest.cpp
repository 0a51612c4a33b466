// The reconnect check against the real service control manager. Built twice:
// Wine reports Windows XP (5.1) to one executable, so the version gate
// passes, and Windows 7 (6.1) to the other, so it doesn't.
#include <gtest/gtest.h>

#include <memory>

#include "Win32TestSupport.h"
#include "monitor/CameraDriverInterface.h"

namespace {

const std::string kCamera = camera::kCameraKey;

// Owns one service manager handle and closes it once. Null is allowed, so a failed open can be
// stored and reported later by SetUp.
struct ServiceHandle {
    explicit ServiceHandle(SC_HANDLE h) : handle(h) {}
    ~ServiceHandle() {
        if (handle != nullptr) {
            CloseServiceHandle(handle);
        }
    }
    ServiceHandle(const ServiceHandle&) = delete;
    ServiceHandle& operator=(const ServiceHandle&) = delete;
    SC_HANDLE handle;
};

DWORD StateOf(SC_HANDLE service) {
    SERVICE_STATUS status = {};
    // 0 is none of the service states (SERVICE_STOPPED is 1), so a failed query matches no state
    // that a caller waits for.
    return QueryServiceStatus(service, &status) ? status.dwCurrentState : 0;
}

class Win32Reconnect : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(m_manager.handle, nullptr);
        ASSERT_NE(m_service.handle, nullptr) << "the still image service is missing";
        ASSERT_TRUE(StopService());
        DeleteLocalMachineKey(kCamera);
        // With 0 already in place, the first check by the test's new monitor sees the connection
        // as dropped.
        SetLocalMachineDword(kCamera, camera::kUsbConnectOk, 0);
    }
    void TearDown() override {
        // A service that refuses the stop is ended through its quit event. The original binary is
        // put back only after that, so the next start runs the real service again.
        if (!StopService()) {
            QuitTestService();
        }
        RestoreBinary();
        DeleteLocalMachineKey(kCamera);
    }

    // Stops the service and waits until it is stopped.
    bool StopService() {
        SERVICE_STATUS status = {};
        // Sending a stop to a service that isn't running fails, so this case has to be answered
        // first.
        if (StateOf(m_service.handle) == SERVICE_STOPPED) {
            return true;
        }
        if (!ControlService(m_service.handle, SERVICE_CONTROL_STOP, &status)) {
            return false;
        }
        return WaitFor([&] { return StateOf(m_service.handle) == SERVICE_STOPPED; }, 15000);
    }

    // For the test service when it refuses to stop.
    void QuitTestService() {
        // Opened rather than created: when no test service is running there is no such event, and
        // only the wait below remains.
        const HANDLE quit = OpenEventA(EVENT_MODIFY_STATE, FALSE, "KelvaroTestServiceQuit");
        if (quit != nullptr) {
            SetEvent(quit);
            CloseHandle(quit);
        }
        WaitFor([&] { return StateOf(m_service.handle) == SERVICE_STOPPED; }, 15000);
    }

    // Runs our test service in place of the still image service.
    void UseTestService(const std::string& arguments) {
        // The call stores the strings behind the structure in this same buffer, and
        // lpBinaryPathName points into it. The path is therefore copied to a member before the
        // buffer goes away.
        std::vector<char> buffer(8192);
        auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
        DWORD needed = 0;
        ASSERT_TRUE(QueryServiceConfigA(m_service.handle, config, buffer.size(), &needed));
        m_originalBinary = config->lpBinaryPathName;
        m_originalType = config->dwServiceType;
        const std::string binary =
            "\"" + WindowsPathFromEnvironment("KELVARO_TEST_SERVICE") + "\" " + arguments;
        // Only the service type and the command line change; SERVICE_NO_CHANGE and the null
        // arguments leave the other settings as they are.
        ASSERT_TRUE(ChangeServiceConfigA(m_service.handle, SERVICE_WIN32_OWN_PROCESS,
                                         SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, binary.c_str(),
                                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
        // Set only once the change has succeeded, so RestoreBinary never writes back a path that
        // wasn't saved.
        m_replaced = true;
    }

    void RestoreBinary() {
        if (m_replaced) {
            ChangeServiceConfigA(m_service.handle, m_originalType, SERVICE_NO_CHANGE,
                                 SERVICE_NO_CHANGE, m_originalBinary.c_str(), nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr);
            m_replaced = false;
        }
    }

    void StartAndWaitRunning() {
        // StartServiceA returns while the service may still be start pending, hence the wait for
        // RUNNING.
        ASSERT_TRUE(StartServiceA(m_service.handle, 0, nullptr));
        ASSERT_TRUE(WaitFor([&] { return StateOf(m_service.handle) == SERVICE_RUNNING; }, 15000));
    }

    // Must stay declared before m_service, whose initializer uses it. Destruction runs in reverse,
    // so the service handle is closed first.
    ServiceHandle m_manager{OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS)};
    ServiceHandle m_service{
        m_manager.handle ? OpenServiceA(m_manager.handle, "stisvc", SERVICE_ALL_ACCESS) : nullptr};
    std::string m_originalBinary;
    DWORD m_originalType = SERVICE_WIN32_OWN_PROCESS;
    bool m_replaced = false;
    RealMonitor m_monitor;
};

PlatformVersion ReportedVersion() {
    return Win32System().GetVersion();
}

}  // namespace

#if KELVARO_VERSION_GATE_PASSES

TEST_F(Win32Reconnect, WineReportsAVersionThatPassesTheGate) {
    const PlatformVersion v = ReportedVersion();
    EXPECT_EQ(v.majorVersion, 5u);
    // 2 is VER_PLATFORM_WIN32_NT, the NT family of Windows.
    EXPECT_EQ(v.platformId, 2u);
}

TEST_F(Win32Reconnect, DropToZeroStartsTheStoppedStillImageService) {
    // SetUp left the service stopped, so here the check has only the start to do.
    m_monitor.CheckDeviceReconnect();
    EXPECT_EQ(StateOf(m_service.handle), static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_FALSE(m_monitor.m_bRestartPending);
    EXPECT_EQ(m_monitor.m_nLastConnectState, 0);
}

TEST_F(Win32Reconnect, RunningServiceIsStoppedAndStartedAgain) {
    StartAndWaitRunning();
    m_monitor.CheckDeviceReconnect();
    EXPECT_EQ(StateOf(m_service.handle), static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_FALSE(m_monitor.m_bRestartPending);
}

TEST_F(Win32Reconnect, SlowStopAndStartAreWaitedFor) {
    UseTestService("--stop-pending 1500 --start-pending 800 --hint 500");
    StartAndWaitRunning();
    // Taken once the service is running, so the 800 ms of this first start don't count. The check
    // itself must last at least 1500 + 1000 + 800 = 3300 ms.
    const DWORD start = GetTickCount();
    m_monitor.CheckDeviceReconnect();
    const DWORD elapsed = GetTickCount() - start;
    EXPECT_EQ(StateOf(m_service.handle), static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_FALSE(m_monitor.m_bRestartPending);
    // Stop pending, the pause after the stop, start pending.
    EXPECT_GE(elapsed, 1500u + 1000u + 800u);
    EXPECT_LT(elapsed, 20000u);
}

TEST_F(Win32Reconnect, RefusedStopKeepsTheRestartOwed) {
    UseTestService("--refuse-stop");
    StartAndWaitRunning();
    m_monitor.CheckDeviceReconnect();
    EXPECT_TRUE(m_monitor.m_bRestartPending);
    // The registry still holds 0, as in the first check, so there is no new drop. The flag alone
    // carries the owed restart over.
    m_monitor.CheckDeviceReconnect();
    EXPECT_TRUE(m_monitor.m_bRestartPending);
    EXPECT_EQ(StateOf(m_service.handle), static_cast<DWORD>(SERVICE_RUNNING));
}

#else

TEST_F(Win32Reconnect, WineReportsAVersionThatFailsTheGate) {
    const PlatformVersion v = ReportedVersion();
    EXPECT_EQ(v.majorVersion, 6u);
    EXPECT_EQ(v.minorVersion, 1u);
}

TEST_F(Win32Reconnect, GateFailingLeavesTheServiceAlone) {
    // Set beforehand to show that a failing gate clears an owed restart rather than merely not
    // adding one. The last state stays 55 although the registry holds 0, so the new value isn't
    // taken over either.
    m_monitor.m_bRestartPending = true;
    m_monitor.CheckDeviceReconnect();
    EXPECT_EQ(StateOf(m_service.handle), static_cast<DWORD>(SERVICE_STOPPED));
    EXPECT_FALSE(m_monitor.m_bRestartPending);
    EXPECT_EQ(m_monitor.m_nLastConnectState, 55);
}

#endif
