/*
 * Drives the monitor's reconnect check call by call and reads the outcome from the shared call log
 * and from two fields of the monitor, the last reading and the owed restart. A test sets the
 * camera key's connect value, calls CheckDeviceReconnect, and looks at what was stopped, slept and
 * started. The fake service's pending states end as the fake clock moves, and the monitor's own
 * sleeps move that clock, so long waits cost no real time. Tests that loop over cases build a
 * fresh platform and monitor for each, because both remember earlier calls.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <optional>

#include "TestMonitor.h"
#include "monitor/CameraDriverInterface.h"

namespace {

const std::string kCamera = camera::kCameraKey;

class Reconnect : public ::testing::Test {
protected:
    Reconnect() : monitor(fake) {
        fake.registry.AddKey(kCamera);
        fake.system.version = {5, 1, win32::kPlatformNt};
    }

    // Without a value the entry is deleted but the key stays, which is a different case from a
    // missing key.
    void Reading(std::optional<uint32_t> value) {
        if (value) {
            fake.registry.SetDwordValue(kCamera, camera::kUsbConnectOk, *value);
        } else {
            fake.registry.DeleteValue(kCamera, camera::kUsbConnectOk);
        }
    }

    // Opening the service manager is the first step of a restart, so this also counts attempts
    // that fail right there.
    int Attempts() const {
        return static_cast<int>(std::count(fake.log.begin(), fake.log.end(), "OpenSCManagerA"));
    }

    uint64_t TotalSleep() const {
        // The 64-bit start value makes the whole sum 64-bit; accumulate adds in the type of its
        // start value.
        return std::accumulate(fake.system.sleeps.begin(), fake.system.sleeps.end(), uint64_t{0});
    }

    // The platform is declared before the monitor because members are built in this order and
    // destroyed in reverse: the monitor's constructor needs a finished platform.
    FakePlatform fake;
    TestMonitor monitor;
};

}  // namespace

TEST_F(Reconnect, VersionGateLetsThroughAny5xAndAnyX0) {
    const struct {
        uint32_t major, minor;
        bool runs;
    } versions[] = {{5, 0, true},   {5, 1, true},  {5, 2, true},   {4, 0, true},
                    {6, 0, true},   {10, 0, true}, {3, 51, false}, {4, 10, false},
                    {4, 90, false}, {6, 1, false}, {6, 2, false}};
    for (const auto& v : versions) {
        FakePlatform f;
        TestMonitor m(f);
        f.registry.AddKey(kCamera);
        f.registry.SetDwordValue(kCamera, camera::kUsbConnectOk, 7);
        f.system.version = {v.major, v.minor, win32::kPlatformNt};
        // A restart already owed shows that a closed gate also drops the debt instead of keeping
        // it for later.
        m.m_bRestartPending = true;
        m.CheckDeviceReconnect();
        EXPECT_EQ(Contains(f.log, "open camera"), v.runs) << v.major << "." << v.minor;
        if (!v.runs) {
            EXPECT_FALSE(m.m_bRestartPending) << v.major << "." << v.minor;
            // 55 and not the 7 in the registry: the value was not taken over.
            EXPECT_EQ(m.m_nLastConnectState, 55);
            EXPECT_EQ(Attempts(), 0);
        }
    }
}

// The debt arises on the step from 55 straight to 0. A repeated 0 adds nothing, and any reading in
// between, a missing one included, breaks the step. The first case shows that a new monitor
// behaves as if it had last read 55.
TEST_F(Reconnect, RestartIsOwedOnlyWhenZeroFollowsFiftyFive) {
    const struct {
        const char* name;
        std::vector<std::optional<uint32_t>> readings;
        int restarts;
    } cases[] = {
        {"0 at the first call", {0}, 1},
        {"55, 0, 0", {55, 0, 0}, 1},
        {"55, missing, 0", {55, std::nullopt, 0}, 0},
        {"55, 7, 0", {55, 7, 0}, 0},
        {"55, 0, 55, 0", {55, 0, 55, 0}, 2},
    };
    for (const auto& c : cases) {
        FakePlatform f;
        TestMonitor m(f);
        f.registry.AddKey(kCamera);
        f.system.version = {5, 1, win32::kPlatformNt};
        for (const auto& reading : c.readings) {
            if (reading) {
                f.registry.SetDwordValue(kCamera, camera::kUsbConnectOk, *reading);
            } else {
                f.registry.DeleteValue(kCamera, camera::kUsbConnectOk);
            }
            m.CheckDeviceReconnect();
        }
        // Each start stands for one restart. The fake service begins stopped, so the first restart
        // only starts it; in the last case the second one finds it running, stops it at once (no
        // pending time is set) and starts it again.
        EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "StartServiceA"), c.restarts) << c.name;
        EXPECT_FALSE(m.m_bRestartPending) << c.name;
    }
}

TEST_F(Reconnect, MissingKeyReadsAsOneHundred) {
    // The fixture has already added the camera key, so this test needs a platform without it.
    FakePlatform f;
    TestMonitor m(f);
    m.CheckDeviceReconnect();
    EXPECT_EQ(m.m_nLastConnectState, 100);
}

TEST_F(Reconnect, StopsWaitsPausesAndStartsARunningService) {
    Reading(0);
    fake.services.state = win32::kServiceRunning;
    fake.services.stopPendingMs = 3000;
    fake.services.startPendingMs = 2000;
    fake.services.waitHint = 2000;
    monitor.CheckDeviceReconnect();

    EXPECT_EQ(fake.services.openedName, "stisvc");
    EXPECT_EQ(fake.services.state, win32::kServiceRunning);
    EXPECT_FALSE(monitor.m_bRestartPending);
    EXPECT_EQ(fake.services.openHandles, 0);
    // The short sleeps between status queries are left out here and counted below; only the 1000
    // ms pause between stop and start matters for the order.
    const CallLog calls =
        Filter(fake.log, {"ControlService", "StartService", "Sleep 1000", "CloseServiceHandle"});
    EXPECT_EQ(calls, (CallLog{"ControlService stop", "Sleep 1000", "StartServiceA",
                              "CloseServiceHandle service", "CloseServiceHandle manager"}));
    // A tenth of the 2000 ms hint a pass: 15 passes for the stop, 10 for the start.
    EXPECT_EQ(std::count(fake.system.sleeps.begin(), fake.system.sleeps.end(), 200u), 25);
}

TEST_F(Reconnect, StoppedServiceIsStartedWithoutStopOrPause) {
    Reading(0);
    monitor.CheckDeviceReconnect();
    EXPECT_FALSE(Contains(fake.log, "ControlService stop"));
    EXPECT_FALSE(Contains(fake.log, "Sleep 1000"));
    EXPECT_TRUE(Contains(fake.log, "StartServiceA"));
    EXPECT_FALSE(monitor.m_bRestartPending);
}

// A tenth of a zero hint would be no sleep at all, and the fake clock would stand still. With 100
// ms a pass, the 1000 ms stop takes ten passes, and the eleventh sleep is the pause before the
// start.
TEST_F(Reconnect, WaitHintOfZeroSleepsAShortSliceInsteadOfSpinning) {
    Reading(0);
    fake.services.state = win32::kServiceRunning;
    fake.services.stopPendingMs = 1000;
    fake.services.waitHint = 0;
    monitor.CheckDeviceReconnect();
    const std::vector<uint32_t> tenPasses(10, 100);
    // Ends the test here if there are too few sleeps, since the lines below index up to element
    // 10.
    ASSERT_GE(fake.system.sleeps.size(), 11u);
    EXPECT_EQ(std::vector<uint32_t>(fake.system.sleeps.begin(), fake.system.sleeps.begin() + 10),
              tenPasses);
    EXPECT_EQ(fake.system.sleeps[10], 1000u);
}

TEST_F(Reconnect, EndlessPendingStopEndsOnTheBoundWhateverTheHint) {
    for (const uint32_t hint : {0u, 2000u, 0xFFFFFFFFu}) {
        FakePlatform f;
        TestMonitor m(f);
        f.registry.AddKey(kCamera);
        f.registry.SetDwordValue(kCamera, camera::kUsbConnectOk, 0);
        f.services.state = win32::kServiceRunning;
        // Half the range is far beyond any wait, yet the fake can add it to its clock without
        // wrapping around to a moment already past.
        f.services.stopPendingMs = UINT64_MAX / 2;
        f.services.waitHint = hint;
        m.CheckDeviceReconnect();
        const uint64_t slept =
            std::accumulate(f.system.sleeps.begin(), f.system.sleeps.end(), uint64_t{0});
        // The bound is on the total slept, not on the number of passes: a hint of 2000 gives 300
        // sleeps of 200 ms. A tenth of the largest hint would be about 429 million ms, so one
        // sleep is capped too.
        EXPECT_EQ(slept, 60000u) << "hint " << hint;
        EXPECT_LE(*std::max_element(f.system.sleeps.begin(), f.system.sleeps.end()), 10000u);
        EXPECT_TRUE(m.m_bRestartPending) << "hint " << hint;
        EXPECT_EQ(f.services.openHandles, 0);
    }
}

// The reading stays 0, so the second call sees no step from 55; it tries again only because the
// restart is still owed. A refused stop has nothing to wait for, hence no sleep.
TEST_F(Reconnect, RefusedStopLeavesTheRestartOwedAndRetriedAtEveryCall) {
    Reading(0);
    fake.services.state = win32::kServiceRunning;
    fake.services.refuseStop = true;
    monitor.CheckDeviceReconnect();
    monitor.CheckDeviceReconnect();
    EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "ControlService stop"), 2);
    EXPECT_FALSE(Contains(fake.log, "StartServiceA"));
    EXPECT_EQ(fake.services.state, win32::kServiceRunning);
    EXPECT_TRUE(monitor.m_bRestartPending);
    EXPECT_EQ(TotalSleep(), 0u);
}

// Each case fails one step later than the one before, and what was opened by then must be closed,
// the service before the manager. When the manager itself is refused there is no handle to close,
// so the log ends with the open.
TEST_F(Reconnect, ServiceControlFailuresKeepTheRestartOwed) {
    const struct {
        const char* name;
        void (*arrange)(FakeServices&);
        const char* lastCall;
    } cases[] = {
        {"manager refused", [](FakeServices& s) { s.managerFails = true; }, "OpenSCManagerA"},
        {"service missing", [](FakeServices& s) { s.serviceFails = true; },
         "CloseServiceHandle manager"},
        {"query fails", [](FakeServices& s) { s.queryFails = true; }, "CloseServiceHandle manager"},
        {"start fails", [](FakeServices& s) { s.startFails = true; }, "CloseServiceHandle manager"},
    };
    for (const auto& c : cases) {
        FakePlatform f;
        TestMonitor m(f);
        f.registry.AddKey(kCamera);
        f.registry.SetDwordValue(kCamera, camera::kUsbConnectOk, 0);
        c.arrange(f.services);
        m.CheckDeviceReconnect();
        m.CheckDeviceReconnect();
        EXPECT_TRUE(m.m_bRestartPending) << c.name;
        EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "OpenSCManagerA"), 2) << c.name;
        EXPECT_EQ(f.log.back(), c.lastCall) << c.name;
        EXPECT_EQ(f.services.openHandles, 0) << c.name;
    }
}

TEST_F(Reconnect, RefusedRestartIsLoggedOncePerReconnect) {
    Reading(0);
    fake.services.managerFails = true;
    fake.system.lastError = 5;
    monitor.CheckDeviceReconnect();
    monitor.CheckDeviceReconnect();
    // Must hold before the first line is read below.
    ASSERT_EQ(fake.messages.lines.size(), 1u);
    EXPECT_NE(fake.messages.lines[0].find("stisvc"), std::string::npos);
    EXPECT_NE(fake.messages.lines[0].find("error 5"), std::string::npos);
    EXPECT_NE(fake.messages.lines[0].find("only administrators"), std::string::npos);

    // The 55 in between makes the next 0 a new reconnect, which may be logged once more.
    Reading(55);
    monitor.CheckDeviceReconnect();
    Reading(0);
    monitor.CheckDeviceReconnect();
    EXPECT_EQ(fake.messages.lines.size(), 2u) << "a new reconnect is logged again";
}

// In a session away from the console the debt is dropped, not postponed. As the 0 is still
// recorded, the same 0 read later is no new step from 55.
TEST_F(Reconnect, OnlyTheSessionAtTheConsoleRestartsTheService) {
    fake.system.activeSession = false;
    Reading(0);
    monitor.CheckDeviceReconnect();
    EXPECT_EQ(Attempts(), 0);
    EXPECT_FALSE(monitor.m_bRestartPending);
    EXPECT_EQ(monitor.m_nLastConnectState, 0) << "the reading is still kept";
}
