// The auto-save client's handshake against a fake registry: when it
// registers and when it keeps still, what a handed snapshot becomes, and
// what it logs.
#include "AutosaveClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>

#include "monitor/CameraDriverInterface.h"
#include "monitor/FakePlatform.h"

namespace {

const std::string kClientKey = std::string(camera::kClientKeyPrefix) + "TestCam";

// Each wait runs the next step, which may change the registry, and reports
// what woke it; when the steps run out, the exit request comes.
class FakeSignals : public ClientSignals {
public:
    bool WatchKey(OsHandle) override {
        ++watches;
        return true;
    }
    Wake Wait(uint32_t timeoutMs) override {
        timeouts.push_back(timeoutMs);
        if (steps.empty()) {
            return Wake::exit;
        }
        const std::function<Wake()> step = steps.front();
        steps.pop_front();
        return step();
    }
    bool SignalViewer() override {
        ++viewerSignals;
        return viewerRunning;
    }

    std::deque<std::function<Wake()>> steps;
    std::vector<uint32_t> timeouts;
    int watches = 0;
    int viewerSignals = 0;
    bool viewerRunning = true;
};

class FakeSaver : public SnapshotSaver {
public:
    SaveOutcome SaveSnapshot() override {
        ++saves;
        if (onSave) {
            onSave();
        }
        return outcome;
    }
    SaveOutcome outcome = {SaveOutcome::saved, "C:\\shots\\Snapshot.png"};
    std::function<void()> onSave;
    int saves = 0;
};

class FakeLog : public MessageLog {
public:
    void Line(const std::string& text) override { lines.push_back(text); }
    bool Has(const std::string& part) const {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(part) != std::string::npos;
        });
    }
    std::vector<std::string> lines;
};

class Autosave : public ::testing::Test {
protected:
    Autosave() {
        registry.AddKey(camera::kCameraKey);
        SetDriverDesc("TestCam");
        registry.AddKey(kClientKey);
        SetCameraStatus(camera::kStatusHandedOn);
    }

    void SetDriverDesc(const std::string& text) {
        registry.SetBytes(camera::kCameraKey, camera::kDriverDesc,
                          std::vector<uint8_t>(text.c_str(), text.c_str() + text.size() + 1));
    }
    void SetCameraStatus(uint32_t status) {
        registry.SetDwordValue(camera::kCameraKey, camera::kSnapShotStatus, status);
    }
    uint32_t Client(const char* name) const {
        return registry.HasValue(kClientKey, name) ? registry.Dword(kClientKey, name) : 99;
    }
    // The monitor's hand-off: client status 1, camera status 2.
    ClientSignals::Wake HandOver() {
        registry.SetDwordValue(kClientKey, camera::kSnapshotStatus, 1);
        SetCameraStatus(camera::kStatusHandedOn);
        return ClientSignals::Wake::change;
    }
    // A step that checks something after the client's previous pass.
    void Then(std::function<void()> check) {
        signals.steps.push_back([check] {
            check();
            return ClientSignals::Wake::timeout;
        });
    }
    void Run() {
        AutosaveClient client(registry, system, signals, saver, log);
        client.Run();
    }

    CallLog calls;
    FakeRegistry registry{calls};
    FakeSystem system{calls};
    FakeSignals signals;
    FakeSaver saver;
    FakeLog log;
};

}  // namespace

TEST_F(Autosave, RegistersSavesEachHandedSnapshotAndUnregistersAtExit) {
    Then([&] { EXPECT_EQ(Client(camera::kSnapshotCustomClient), 1u); });
    signals.steps.push_back([&] { return HandOver(); });
    Then([&] {
        EXPECT_EQ(saver.saves, 1);
        EXPECT_EQ(Client(camera::kSnapshotStatus), 0u);
    });
    signals.steps.push_back([&] { return HandOver(); });
    Run();
    EXPECT_EQ(saver.saves, 2);
    EXPECT_EQ(Client(camera::kSnapshotStatus), 0u);
    EXPECT_EQ(Client(camera::kSnapshotCustomClient), 0u);
    EXPECT_EQ(signals.viewerSignals, 0);
    EXPECT_TRUE(log.Has("registered as the custom snapshot client"));
    EXPECT_TRUE(log.Has("saved C:\\shots\\Snapshot.png"));
    EXPECT_TRUE(log.Has("unregistered"));
    EXPECT_EQ(registry.OpenHandles(), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "create client"), 0);
}

TEST_F(Autosave, WritesNothingWhileTheCameraIsGoneAndRegistersAgainWhenItIsBack) {
    Then([&] {
        EXPECT_EQ(Client(camera::kSnapshotCustomClient), 1u);
        // The monitor reads status 0 and clears the registration.
        SetCameraStatus(camera::kStatusCleared);
        registry.SetDwordValue(kClientKey, camera::kSnapshotCustomClient, 0);
        calls.clear();
    });
    Then([&] { registry.DeleteValue(camera::kCameraKey, camera::kSnapShotStatus); });
    Then([&] {
        for (const std::string& call : calls) {
            EXPECT_EQ(call.find("set client"), std::string::npos) << call;
        }
        EXPECT_EQ(Client(camera::kSnapshotCustomClient), 0u);
        SetCameraStatus(camera::kStatusHandedOn);  // plugged in again
    });
    Then([&] { EXPECT_EQ(Client(camera::kSnapshotCustomClient), 1u); });
    Run();
    EXPECT_TRUE(log.Has("the camera is gone"));
}

TEST_F(Autosave, EveryOutcomeOfASaveEndsWithTheStatusBackAtZero) {
    struct Case {
        const char* name;
        SaveOutcome outcome;
        bool viewerRunning;
        int viewerSignals;
        const char* logged;
    };
    const Case cases[] = {
        {"saved", {SaveOutcome::saved, "C:\\shots\\a.png"}, true, 0, "saved C:\\shots\\a.png"},
        {"refused",
         {SaveOutcome::refused, "C:\\VXRA862.RAW: the file is empty"},
         true,
         0,
         "snapshot not saved: C:\\VXRA862.RAW: the file is empty (the viewer would refuse it too)"},
        {"failed, viewer running",
         {SaveOutcome::failed, "C:\\shots: access denied"},
         true,
         1,
         "could not save the snapshot: C:\\shots: access denied; handed to the viewer instead"},
        {"failed, no viewer",
         {SaveOutcome::failed, "C:\\shots: disk full"},
         false,
         1,
         "the viewer is not running either: the snapshot was not saved"},
        {"unchanged",
         {SaveOutcome::unchanged, "C:\\VXRA862.RAW is unchanged"},
         true,
         0,
         "not saved again: C:\\VXRA862.RAW is unchanged"},
        {"low space",
         {SaveOutcome::lowSpace, "only 12 MB are free"},
         true,
         1,
         "not saving: only 12 MB are free; the viewer shows the snapshots meanwhile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSignals signals;
        FakeSaver saver;
        FakeLog log;
        saver.outcome = c.outcome;
        signals.viewerRunning = c.viewerRunning;
        registry.SetDwordValue(kClientKey, camera::kSnapshotStatus, 0);
        signals.steps.push_back([&] { return HandOver(); });
        AutosaveClient(registry, system, signals, saver, log).Run();
        EXPECT_EQ(saver.saves, 1);
        EXPECT_EQ(signals.viewerSignals, c.viewerSignals);
        EXPECT_EQ(Client(camera::kSnapshotStatus), 0u);
        EXPECT_TRUE(log.Has(c.logged));
    }
}

TEST_F(Autosave, ReadsTheRawFileBeforeTheStatusGoesBackToZero) {
    saver.onSave = [&] { EXPECT_EQ(Client(camera::kSnapshotStatus), 1u); };
    signals.steps.push_back([&] { return HandOver(); });
    Run();
    EXPECT_EQ(saver.saves, 1);
}

TEST_F(Autosave, TakesOverARegistrationLeftBehindAndSavesItsPendingSnapshotAtOnce) {
    registry.SetDwordValue(kClientKey, camera::kSnapshotCustomClient, 1);
    registry.SetDwordValue(kClientKey, camera::kSnapshotStatus, 1);
    Run();
    EXPECT_EQ(saver.saves, 1);
    EXPECT_EQ(Client(camera::kSnapshotStatus), 0u);
    EXPECT_TRUE(log.Has("took over the custom client registration"));
}

TEST_F(Autosave, WaitsForMissingKeysLoggingEachReasonOnce) {
    registry.DeleteValue(camera::kCameraKey, camera::kDriverDesc);
    Then([] {});
    Then([&] { SetDriverDesc("OtherCam"); });  // its client key doesn't exist
    Then([] {});
    Then([&] { SetDriverDesc(std::string(260, 'x')); });
    Then([&] { SetDriverDesc("TestCam"); });
    Then([&] { EXPECT_EQ(Client(camera::kSnapshotCustomClient), 1u); });
    Run();
    const std::vector<std::string> waits(log.lines.begin(), log.lines.begin() + 3);
    EXPECT_NE(waits[0].find("no DriverDesc"), std::string::npos) << waits[0];
    EXPECT_NE(waits[1].find("no client key HKLM\\SOFTWARE\\Quelbrin\\OtherCam"), std::string::npos)
        << waits[1];
    EXPECT_NE(waits[2].find("too long"), std::string::npos) << waits[2];
    EXPECT_EQ(signals.timeouts[0], AutosaveClient::kLocateRetryMs);
    EXPECT_EQ(signals.timeouts.back(), AutosaveClient::kPollMs);
    EXPECT_FALSE(registry.HasKey(std::string(camera::kClientKeyPrefix) + "OtherCam"));
}

TEST_F(Autosave, AnExitWhileWaitingForTheKeysWritesNothing) {
    registry.DeleteValue(camera::kCameraKey, camera::kDriverDesc);
    Run();
    EXPECT_FALSE(registry.HasValue(kClientKey, camera::kSnapshotCustomClient));
    EXPECT_EQ(registry.OpenHandles(), 0);
}

TEST_F(Autosave, RegistersOnlyWhileItsSessionIsAtTheConsole) {
    system.activeSession = false;
    Then([&] { EXPECT_EQ(Client(camera::kSnapshotCustomClient), 99u) << "not registered"; });
    Then([&] { system.activeSession = true; });
    Then([&] { EXPECT_EQ(Client(camera::kSnapshotCustomClient), 1u); });
    Then([&] { system.activeSession = false; });
    Then([&] { EXPECT_EQ(Client(camera::kSnapshotCustomClient), 0u) << "switched away"; });
    Run();
    EXPECT_EQ(Client(camera::kSnapshotCustomClient), 0u);
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& line) {
                                return line.find("not the one at the console") != std::string::npos;
                            }),
              2);
    EXPECT_FALSE(log.Has("unregistered"))
        << "a passive client leaves the registration alone at exit";
}

TEST_F(Autosave, OpensTheKeysWithTheRightsItUsesAndNamesARefusal) {
    registry.Grant(kClientKey, camera::kClientKeyAccess);
    signals.steps.push_back([] { return ClientSignals::Wake::exit; });
    Run();
    EXPECT_EQ(registry.AskedFor(camera::kCameraKey), camera::kKeyQueryValue);
    EXPECT_EQ(registry.AskedFor(kClientKey), camera::kClientKeyAccess | camera::kKeyNotify);
    EXPECT_TRUE(log.Has("refused to open the client key"));
    EXPECT_TRUE(log.Has("an administrator repairs"));
}

TEST_F(Autosave, LastingConditionsOfTheSaverAreLoggedOnceUntilTheyEnd) {
    saver.outcome = {SaveOutcome::lowSpace, "only 12 MB are free"};
    for (int press = 0; press < 3; ++press) {
        signals.steps.push_back([&] { return HandOver(); });
    }
    signals.steps.push_back([&] {
        saver.outcome = {SaveOutcome::saved, "C:\\shots\\b.png"};
        return HandOver();
    });
    Run();
    EXPECT_EQ(saver.saves, 4);
    EXPECT_EQ(signals.viewerSignals, 3) << "each snapshot meanwhile goes to the viewer";
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& line) {
                                return line.find("only 12 MB") != std::string::npos;
                            }),
              1);
    EXPECT_TRUE(log.Has("enough free space again"));
}

// A driver reinstall deletes the camera key and writes it again; the client
// finds the new key and goes on saving.
TEST_F(Autosave, ACameraKeyWrittenAgainIsFoundAgain) {
    Then([&] { EXPECT_EQ(Client(camera::kSnapshotCustomClient), 1u); });
    signals.steps.push_back([&] {
        registry.DeleteKey(camera::kCameraKey);
        registry.AddKey(camera::kCameraKey);
        SetDriverDesc("TestCam");
        SetCameraStatus(camera::kStatusHandedOn);
        return ClientSignals::Wake::change;
    });
    signals.steps.push_back([&] { return HandOver(); });
    Run();
    EXPECT_EQ(saver.saves, 1);
    EXPECT_TRUE(log.Has("the camera key was deleted"));
    EXPECT_EQ(Client(camera::kSnapshotStatus), 0u);
}

// The viewer makes a deleted client key again: the client registers there
// and says so once, not at every poll.
TEST_F(Autosave, ADeletedClientKeyIsServedAgainOnceTheViewerMakesIt) {
    Then([&] { EXPECT_EQ(Client(camera::kSnapshotCustomClient), 1u); });
    signals.steps.push_back([&] {
        registry.DeleteKey(kClientKey);
        return ClientSignals::Wake::change;
    });
    for (int poll = 0; poll < 5; ++poll) {
        Then([] {});
    }
    signals.steps.push_back([&] {
        registry.AddKey(kClientKey);
        return ClientSignals::Wake::timeout;
    });
    Then([&] { EXPECT_EQ(Client(camera::kSnapshotCustomClient), 1u); });
    signals.steps.push_back([&] { return HandOver(); });
    Run();
    EXPECT_EQ(saver.saves, 1);
    EXPECT_LE(log.lines.size(), 9u) << "the log stays short";
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& line) {
                                return line.find("registered as the custom") != std::string::npos;
                            }),
              2);
}

// A new DriverDesc names another client key: the old registration is given
// back, so that the viewer shows the snapshots until it uses the new name.
TEST_F(Autosave, ANewDriverDescIsFollowedAndTheOldRegistrationGivenBack) {
    const std::string newKey = std::string(camera::kClientKeyPrefix) + "NewCam";
    Then([&] { EXPECT_EQ(Client(camera::kSnapshotCustomClient), 1u); });
    signals.steps.push_back([&] {
        SetDriverDesc("NewCam");
        return ClientSignals::Wake::change;
    });
    Then([&] { EXPECT_EQ(Client(camera::kSnapshotCustomClient), 0u) << "given back"; });
    signals.steps.push_back([&] {
        registry.AddKey(newKey);
        return ClientSignals::Wake::timeout;
    });
    Then([&] { EXPECT_EQ(registry.Dword(newKey, camera::kSnapshotCustomClient), 1u); });
    Run();
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& line) {
                                return line.find("DriverDesc is now \"NewCam\"") !=
                                       std::string::npos;
                            }),
              1);
}
