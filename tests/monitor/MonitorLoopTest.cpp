#include <gtest/gtest.h>

#include "TestMonitor.h"
#include "monitor/CameraDriverInterface.h"

namespace {

const std::string kCamera = camera::kCameraKey;

CallLog LoopEvents(const CallLog& log) {
    return Filter(log, {"wait", "ShowSnapshot", "HideViewer", "ReleaseInstance", "PostClose",
                        "ResetEvent", "Sleep", "query camera"});
}

}  // namespace

TEST(MonitorLoop, TimeoutChecksTheReconnectThenPollsTheStatus) {
    FakePlatform fake;
    TestMonitor monitor(fake);
    fake.registry.AddKey(kCamera);
    fake.events.script = {win32::kWaitTimeout};
    monitor.RunMonitor();
    EXPECT_EQ(
        LoopEvents(fake.log),
        (CallLog{"query camera.DriverDesc", "wait -> 258", "query camera.USB_ConnectOk",
                 "query camera.DriverDesc", "query camera.SnapShotStatus", "wait -> hide",
                 "HideViewer", "wait -> exit", "ReleaseInstance", "PostClose after closing"}));
    EXPECT_EQ(fake.events.lastTimeout, 400u);
    EXPECT_EQ(fake.events.lastCount, 4u) << "the camera key's change notification too";
}

TEST(MonitorLoop, ExitWinsOverRefreshAndRefreshOverHide) {
    FakePlatform fake;
    TestMonitor monitor(fake);
    fake.events.Set(TestMonitor::kRefresh);
    fake.events.Set(TestMonitor::kHide);
    fake.events.Set(TestMonitor::kExit);
    monitor.RunMonitor();
    EXPECT_EQ(LoopEvents(fake.log),
              (CallLog{"wait -> exit", "ReleaseInstance", "PostClose after closing"}));

    FakePlatform second;
    TestMonitor other(second);
    second.events.Set(TestMonitor::kHide);
    second.events.Set(TestMonitor::kRefresh);
    other.RunMonitor();
    EXPECT_EQ(
        LoopEvents(second.log),
        (CallLog{"wait -> refresh", "ShowSnapshot", "ResetEvent refresh", "wait -> hide",
                 "HideViewer", "wait -> exit", "ReleaseInstance", "PostClose after closing"}));
}

TEST(MonitorLoop, ExitSetsClosingBeforePostingAndEndsTheLoop) {
    FakePlatform fake;
    TestMonitor monitor(fake);
    monitor.RunMonitor();
    EXPECT_TRUE(monitor.m_bClosing);
    EXPECT_EQ(fake.log.back(), "PostClose after closing");
    EXPECT_EQ(fake.events.waits, 1);
}

TEST(MonitorLoop, RefreshSignalledDuringTheShowIsAbsorbed) {
    FakePlatform fake;
    TestMonitor monitor(fake);
    monitor.onShow = [&] { fake.events.Set(TestMonitor::kRefresh); };
    fake.events.Set(TestMonitor::kRefresh);
    monitor.RunMonitor();
    EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "ShowSnapshot"), 1);
}

TEST(MonitorLoop, StatusThreeShowsTheSnapshotAtTheNextWait) {
    FakePlatform fake;
    TestMonitor monitor(fake);
    fake.registry.AddKey(kCamera);
    fake.registry.SetDwordValue(kCamera, camera::kSnapShotStatus, 3);
    fake.registry.SetDwordValue(kCamera, camera::kUsbConnectOk, 55);
    fake.events.script = {win32::kWaitTimeout};
    monitor.RunMonitor();
    EXPECT_EQ(LoopEvents(fake.log),
              (CallLog{"query camera.DriverDesc", "wait -> 258", "query camera.USB_ConnectOk",
                       "query camera.DriverDesc", "query camera.SnapShotStatus", "wait -> refresh",
                       "ShowSnapshot", "ResetEvent refresh", "wait -> exit", "ReleaseInstance",
                       "PostClose after closing"}));
    EXPECT_EQ(fake.registry.Dword(kCamera, camera::kSnapShotStatus), 2u);
}

TEST(MonitorLoop, HideWhileHiddenOnlyHidesAgain) {
    FakePlatform fake;
    TestMonitor monitor(fake);
    fake.events.beforeWait = [&](int wait) {
        if (wait <= 2) {
            fake.events.Set(TestMonitor::kHide);
        }
    };
    monitor.RunMonitor();
    EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "HideViewer"), 2);
    EXPECT_FALSE(Contains(fake.log, "ShowSnapshot"));
}

TEST(MonitorLoop, MissingEventHandleEndsTheThreadWithoutWaiting) {
    for (int missing = 0; missing < 3; ++missing) {
        FakePlatform fake;
        TestMonitor monitor(fake);
        OsHandle* handles[] = {&monitor.m_hExitEvent, &monitor.m_hRefreshEvent,
                               &monitor.m_hHideEvent};
        *handles[missing] = nullptr;
        monitor.RunMonitor();
        EXPECT_EQ(fake.events.waits, 0) << "handle " << missing;
        EXPECT_FALSE(monitor.m_bClosing);
    }
}

TEST(MonitorLoop, FailedWaitPausesOnePollingPeriod) {
    FakePlatform fake;
    TestMonitor monitor(fake);
    fake.events.script = {win32::kWaitFailed, win32::kWaitFailed, 0x80};
    monitor.RunMonitor();
    EXPECT_EQ(fake.system.sleeps, (std::vector<uint32_t>{400, 400}));
    EXPECT_EQ(fake.events.waits, 4);
}

TEST(MonitorLoop, ReadsTheDriverDescriptionOnceAtStart) {
    const struct {
        const char* name;
        std::vector<uint8_t> stored;  // empty vector: no value
        bool present;
        int failQuery;
        const char* expected;  // null: no description
    } cases[] = {
        {"with terminator", {'C', 'a', 'm', 0}, true, -1, "Cam"},
        {"without terminator", {'C', 'a', 'm'}, true, -1, "Ca"},
        {"one NUL byte", {0}, true, -1, ""},
        {"empty value", {}, true, -1, nullptr},
        {"missing value", {}, false, -1, nullptr},
        {"second read fails", {'C', 'a', 'm', 0}, true, 2, nullptr},
        {"size query fails", {'C', 'a', 'm', 0}, true, 1, nullptr},
    };
    for (const auto& c : cases) {
        FakePlatform fake;
        TestMonitor monitor(fake);
        fake.registry.AddKey(kCamera);
        if (c.present) {
            fake.registry.SetBytes(kCamera, camera::kDriverDesc, c.stored);
        }
        fake.registry.failSecondQueryOf = c.failQuery;
        monitor.RunMonitor();
        if (c.expected == nullptr) {
            EXPECT_EQ(monitor.DriverDesc(), nullptr) << c.name;
        } else {
            ASSERT_NE(monitor.DriverDesc(), nullptr) << c.name;
            EXPECT_STREQ(monitor.DriverDesc(), c.expected) << c.name;
        }
        EXPECT_EQ(fake.registry.OpenHandles(), 0) << c.name;
    }

    FakePlatform noKey;
    TestMonitor monitor(noKey);
    monitor.RunMonitor();
    EXPECT_EQ(monitor.DriverDesc(), nullptr);
}

// Another process signals an event every 50 ms: each signal is handled at
// once, and the status is still polled once in every 400 ms period, so a
// snapshot that the driver announces meanwhile is answered.
TEST(MonitorLoop, PollRunsEveryPeriodWhileAnEventStormsIn) {
    for (const OsHandle storm : {TestMonitor::kHide, TestMonitor::kRefresh}) {
        const bool hides = storm == TestMonitor::kHide;
        FakePlatform fake;
        TestMonitor monitor(fake);
        fake.registry.AddKey(kCamera);
        fake.registry.SetDwordValue(kCamera, camera::kSnapShotStatus, 3);
        fake.registry.SetDwordValue(kCamera, camera::kUsbConnectOk, 55);
        uint32_t longestWait = 0;
        fake.events.beforeWait = [&](int wait) {
            longestWait = std::max(longestWait, fake.events.lastTimeout);
            if (wait <= 100) {
                fake.system.now += 50;
                fake.events.Set(storm);
            }
        };
        monitor.RunMonitor();
        const CallLog& log = fake.log;
        // 100 signals over 5 s: twelve whole periods.
        EXPECT_EQ(std::count(log.begin(), log.end(), "query camera.SnapShotStatus"), 12)
            << (hides ? "hide" : "refresh");
        // Every wait returned an event at once (the storm's, or the refresh
        // that the answered snapshot signalled, which comes first).
        EXPECT_EQ(std::count(log.begin(), log.end(), "HideViewer") +
                      std::count(log.begin(), log.end(), "ShowSnapshot"),
                  100);
        EXPECT_LE(longestWait, 400u);
        EXPECT_EQ(fake.registry.Dword(kCamera, camera::kSnapShotStatus), 2u);
        if (hides) {
            EXPECT_TRUE(Contains(log, "ShowSnapshot")) << "the answered snapshot is shown";
        }
    }
}

// An exit that comes while the snapshot is being shown ends the loop right
// after the show: the instance gives way, polls no more, and leaves the
// refresh event alone (a new instance may already have signalled it).
TEST(MonitorLoop, ExitTakenDuringTheShowClosesRightAfterIt) {
    FakePlatform fake;
    TestMonitor monitor(fake);
    fake.registry.AddKey(kCamera);
    fake.registry.SetDwordValue(kCamera, camera::kSnapShotStatus, 3);
    monitor.onShow = [&] {
        fake.events.Set(TestMonitor::kExit);
        EXPECT_EQ(monitor.WaitForExitOr(nullptr, 1000), TestMonitor::Wake::exit);
    };
    fake.events.Set(TestMonitor::kRefresh);
    monitor.RunMonitor();
    EXPECT_EQ(LoopEvents(fake.log),
              (CallLog{"query camera.DriverDesc", "wait -> refresh", "ShowSnapshot", "wait -> exit",
                       "ReleaseInstance", "PostClose after closing"}));
    EXPECT_TRUE(monitor.m_bClosing);
    EXPECT_EQ(fake.registry.Dword(kCamera, camera::kSnapShotStatus), 3u) << "not answered";
}

TEST(MonitorLoop, HeldFileIsTriedAgainEvery50MsForOneSecond) {
    using Attempt = TestMonitor::OpenAttempt;
    const struct {
        const char* name;
        int heldTries;  // tries that find the file held, then...
        Attempt then;
        int exitAtWait;  // 0: no exit
        Attempt result;
        int tries;
        uint64_t elapsedMs;
    } cases[] = {
        {"opens at once", 0, Attempt::opened, 0, Attempt::opened, 1, 0},
        {"released after 300 ms", 6, Attempt::opened, 0, Attempt::opened, 7, 300},
        {"held throughout", 1000, Attempt::opened, 0, Attempt::held, 21, 1000},
        {"other failure", 0, Attempt::failed, 0, Attempt::failed, 1, 0},
        {"held, then another failure", 2, Attempt::failed, 0, Attempt::failed, 3, 100},
        {"exit while held", 1000, Attempt::opened, 3, Attempt::held, 3, 100},
    };
    for (const auto& c : cases) {
        FakePlatform fake;
        TestMonitor monitor(fake);
        fake.events.clock = &fake.system.now;
        fake.events.script.assign(40, win32::kWaitTimeout);
        fake.events.beforeWait = [&](int wait) {
            EXPECT_EQ(fake.events.lastTimeout, 50u) << c.name;
            if (wait == c.exitAtWait) {
                fake.events.Set(TestMonitor::kExit);
            }
        };
        int tries = 0;
        const Attempt result =
            monitor.RetryWhileHeld([&] { return ++tries <= c.heldTries ? Attempt::held : c.then; });
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(tries, c.tries) << c.name;
        EXPECT_EQ(fake.system.now, c.elapsedMs) << c.name;
        EXPECT_EQ(monitor.ExitTaken(), c.exitAtWait != 0) << c.name;
    }
}

namespace {

size_t CountOf(const CallLog& log, const std::string& entry) {
    return static_cast<size_t>(std::count(log.begin(), log.end(), entry));
}

// The camera key as the driver writes it when the camera is plugged in,
// with nothing waiting.
void PlugInCamera(FakePlatform& fake) {
    fake.registry.AddKey(kCamera);
    fake.registry.SetDwordValue(kCamera, camera::kSnapShotStatus, 2);
}

}  // namespace

// The driver's write of a new status signals the camera key's notification:
// the handshake runs at once, the reconnect check waits for its period, and
// the notification is armed again before the handshake reads.
TEST(MonitorLoop, AChangeOfTheCameraKeyRunsTheHandshakeAtOnce) {
    FakePlatform fake;
    TestMonitor monitor(fake);
    fake.events.clock = &fake.system.now;
    fake.registry.AddKey(kCamera);
    fake.events.beforeWait = [&](int wait) {
        if (wait == 1) {
            fake.system.now += 30;
            fake.registry.SetDwordValue(kCamera, camera::kSnapShotStatus, 3);
            fake.events.Set(TestMonitor::kChange);
        }
    };
    monitor.RunMonitor();
    EXPECT_EQ(Filter(fake.log, {"wait", "ShowSnapshot", "query camera", "notify"}),
              (CallLog{"query camera.DriverDesc", "notify camera", "wait -> change",
                       "notify camera", "query camera.DriverDesc", "query camera.SnapShotStatus",
                       "wait -> refresh", "ShowSnapshot", "wait -> exit"}));
    EXPECT_EQ(fake.registry.Dword(kCamera, camera::kSnapShotStatus), 2u);
    EXPECT_EQ(fake.events.lastTimeout, 370u) << "the period's poll is still due at 400 ms";
}

// Writes to the camera key every 5 ms for 2 s: the handshake runs at most
// once per 20 ms, the reconnect check and the poll still once per period,
// and the exit still comes first.
TEST(MonitorLoop, ANotificationStormIsRateLimitedAndLeavesTheRestAlone) {
    FakePlatform fake;
    TestMonitor monitor(fake);
    fake.events.clock = &fake.system.now;
    PlugInCamera(fake);
    fake.registry.SetDwordValue(kCamera, camera::kUsbConnectOk, 55);
    fake.events.script.assign(1000, win32::kWaitTimeout);
    std::vector<uint64_t> handshakes;
    size_t seen = 0;
    fake.events.beforeWait = [&](int) {
        for (; seen < fake.log.size(); ++seen) {
            if (fake.log[seen] == "query camera.SnapShotStatus") {
                handshakes.push_back(fake.system.now);
            }
        }
        fake.system.now += 5;
        fake.events.Set(TestMonitor::kChange);
        if (fake.system.now >= 2000 && !Contains(fake.log, "SetEvent hide")) {
            fake.events.Set(TestMonitor::kHide);
        }
        if (fake.system.now >= 2100) {
            fake.events.Set(TestMonitor::kExit);
        }
    };
    monitor.RunMonitor();
    EXPECT_EQ(CountOf(fake.log, "query camera.USB_ConnectOk"), 5u) << "once per 400 ms";
    ASSERT_GE(handshakes.size(), 50u);
    for (size_t i = 1; i < handshakes.size(); ++i) {
        EXPECT_GE(handshakes[i] - handshakes[i - 1], TestMonitor::kNotifiedGapMs) << i;
    }
    EXPECT_TRUE(Contains(fake.log, "HideViewer"));
    EXPECT_EQ(Filter(fake.log, {"wait"}).back(), "wait -> exit") << "before the change";
}

// Before the first plug-in there is no camera key to watch; without the
// right to watch it there is nothing either. The monitor polls, says why
// once, and arms the notification at the first poll that can.
TEST(MonitorLoop, AWatchThatCantBeArmedFallsBackToThePeriodAndIsArmedLater) {
    const struct {
        const char* name;
        bool keyMissing;
        long notifyCode;
        const char* logged;
    } cases[] = {
        {"no key yet", true, 0, "the key is missing"},
        {"right missing", false, 5, "access denied; an administrator repairs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fake;
        TestMonitor monitor(fake);
        fake.events.clock = &fake.system.now;
        if (!c.keyMissing) {
            fake.registry.AddKey(kCamera);
        }
        fake.registry.failNotifyCode = c.notifyCode;
        fake.events.script.assign(4, win32::kWaitTimeout);
        std::vector<uint32_t> counts;
        fake.events.beforeWait = [&](int wait) {
            counts.push_back(fake.events.lastCount);
            if (wait == 3) {
                fake.registry.AddKey(kCamera);
                fake.registry.failNotifyCode = 0;
            }
        };
        monitor.RunMonitor();
        // Three waits without the notification, then it is in every one.
        ASSERT_GE(counts.size(), 5u);
        EXPECT_EQ(std::vector<uint32_t>(counts.begin(), counts.begin() + 3),
                  (std::vector<uint32_t>{3, 3, 3}));
        EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
        EXPECT_EQ(counts.back(), 4u);
        EXPECT_EQ(fake.messages.Count(c.logged), 1);
        EXPECT_EQ(fake.messages.Count("watching the camera key again"), 1);
    }
}

// A driver reinstall deletes the camera key: the spent notification can't
// be armed on the old handle, and the key written again is watched from
// the next poll on.
TEST(MonitorLoop, ACameraKeyWrittenAgainIsWatchedAgain) {
    FakePlatform fake;
    TestMonitor monitor(fake);
    fake.events.clock = &fake.system.now;
    PlugInCamera(fake);
    fake.events.script.assign(2, win32::kWaitTimeout);
    fake.events.beforeWait = [&](int wait) {
        if (wait == 1) {
            fake.registry.DeleteKey(kCamera);
            PlugInCamera(fake);
            fake.events.Set(TestMonitor::kChange);
        }
    };
    monitor.RunMonitor();
    EXPECT_EQ(Filter(fake.log, {"wait", "notify camera"}),
              (CallLog{"notify camera", "wait -> change", "notify camera", "wait -> 258",
                       "notify camera", "wait -> 258", "wait -> exit"}));
    EXPECT_EQ(fake.messages.Count("the key was deleted"), 1);
    EXPECT_EQ(fake.registry.OpenHandles(), 0);
}

// A camera plugged in for the first time after the viewer started: its
// DriverDesc is read at the next poll, and the client key made, so that a
// custom client can register. Once read, a later change is not followed
// (a client relies on the name until the viewer's next start).
TEST(MonitorLoop, ADriverDescWrittenAfterTheStartIsReadAtTheNextPoll) {
    FakePlatform fake;
    TestMonitor monitor(fake);
    fake.events.clock = &fake.system.now;
    PlugInCamera(fake);
    fake.events.script.assign(3, win32::kWaitTimeout);
    const auto setDesc = [&](const std::string& text) {
        fake.registry.SetBytes(kCamera, camera::kDriverDesc,
                               std::vector<uint8_t>(text.c_str(), text.c_str() + text.size() + 1));
    };
    fake.events.beforeWait = [&](int wait) {
        if (wait == 2) {
            EXPECT_EQ(monitor.DriverDesc(), nullptr) << "no camera yet";
            setDesc("LateCam");
        }
        if (wait == 3) {
            EXPECT_TRUE(fake.registry.HasKey(std::string(camera::kClientKeyPrefix) + "LateCam"));
            setDesc("OtherCam");
        }
    };
    monitor.RunMonitor();
    ASSERT_NE(monitor.DriverDesc(), nullptr);
    EXPECT_STREQ(monitor.DriverDesc(), "LateCam");
    EXPECT_FALSE(fake.registry.HasKey(std::string(camera::kClientKeyPrefix) + "OtherCam"));
}
