// The auto-save client's handshake against a fake registry: when it
// registers and when it keeps still, what a handed snapshot becomes, and
// what it logs.
#include "AutosaveClient.h"
#include "InterruptedSaveMarker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "monitor/CameraDriverInterface.h"
#include "monitor/FakePlatform.h"

namespace {

// The same name that the fixture writes as DriverDesc, put behind the client keys' prefix: the
// client finds its key by that rule, so the two have to change together.
const std::string kClientKey = std::string(camera::kClientKeyPrefix) + "TestCam";

// Each wait runs the next step, which may change the registry, and reports
// what woke it; when the steps run out, the exit request comes.
class FakeSignals : public ClientSignals {
public:
    // Watching succeeds for whatever key it is given, so these tests wake the client through the
    // value a step returns, not through a real registry notification.
    bool WatchKey(OsHandle, bool) override {
        ++watches;
        return true;
    }
    void StopWatching() override {}
    void WakeUp() override {}
    // The timeout is noted before the exit check, so the wait that ends a run is in the list too.
    // A test with no steps gets its exit at the first wait, after the client has made one pass.
    Wake Wait(uint32_t timeoutMs) override {
        timeouts.push_back(timeoutMs);
        if (steps.empty()) {
            return Wake::exit;
        }
        // The step is copied out and removed before it runs, so the queue is already at the next
        // step while this one changes the test's state.
        const std::function<Wake()> step = steps.front();
        steps.pop_front();
        return step();
    }
    // Counts the request even when no viewer runs. This is why a case without a viewer still
    // expects one signal: the client learns that nobody is there only by asking.
    bool SignalViewer() override {
        ++viewerSignals;
        return viewerRunning;
    }

    // One step runs per wait, so one pass of the client lies between two neighbouring steps. A
    // step therefore sees what the client made of the step before it.
    std::deque<std::function<Wake()>> steps;
    std::vector<uint32_t> timeouts;
    int watches = 0;
    int viewerSignals = 0;
    bool viewerRunning = true;
};

// Takes at once; saves on the queue's thread, held at a gate when a test
// wants saves to last.
class FakeSaver : public SnapshotSaver {
public:
    // Follows the order the client relies on: onTake sees the state before the raw file is read,
    // `read` tells the client that the reading is over, and onRead sees what the client did on
    // that call. Any outcome but `taken` returns before `read` with no snapshot, so the client
    // then has to answer the hand-off itself.
    TakeResult Take(const std::function<void()>& read) override {
        ++takes;
        if (onTake) {
            onTake();
        }
        if (taken.kind != SaveOutcome::taken) {
            return {taken, nullptr};
        }
        read();
        if (onRead) {
            onRead();
        }
        auto snapshot = std::make_unique<TakenSnapshot>();
        snapshot->stamp = FileStamp{100, takes};
        // The number of the take, counted from 1, serves as the second: the first snapshot is from
        // 12:00:01, the third from 12:00:03. Tests use it to tell the order of the saves and to
        // expect a time in the log.
        snapshot->time = {2026, 12, 17, 12, 0, takes};
        return {taken, std::move(snapshot)};
    }
    // Runs on the queue's thread and stops at the gate while it is held, with nothing recorded
    // yet. The wait gives up the mutex, so Hold, Release and Marked can be called meanwhile.
    SaveOutcome Save(const TakenSnapshot& snapshot) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_opened.wait(lock, [this] { return !m_bHeld; });
        // Noted before the outcome is chosen, so Saves() counts attempts, the failed ones
        // included.
        savedSeconds.push_back(snapshot.time.second);
        if (!outcomes.empty()) {
            const SaveOutcome outcome = outcomes.front();
            outcomes.pop_front();
            return outcome;
        }
        return saved;
    }
    bool StillInRawFile(const TakenSnapshot&) const override { return stillInRawFile; }
    // Keeps just the number of stamps in the latest call, under the mutex so that a test can ask
    // for it while the queue's thread is at work.
    void MarkInHand(const std::vector<FileStamp>& stamps) override {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_marked = stamps.size();
    }
    size_t Marked() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_marked;
    }

    // Stops a save that has not yet passed the gate. Tests call it before the first hand-off, so
    // that no save slips through.
    void Hold() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_bHeld = true;
    }
    void Release() {
        {
            // The inner block ends the lock before the notice goes out, so the woken save does not
            // run straight into a mutex that is still held.
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_bHeld = false;
        }
        m_opened.notify_all();
    }
    // Read only once the queue is idle, or after Run.
    int Saves() const { return static_cast<int>(savedSeconds.size()); }

    // What the next takes give. Any kind but `taken` makes Take return without a snapshot, and
    // then no save follows.
    SaveOutcome taken = {SaveOutcome::taken, {}};
    SaveOutcome saved = {SaveOutcome::saved, "C:\\shots\\Snapshot.png"};
    // The outcomes of the first saves, in turn; `saved` after them.
    std::deque<SaveOutcome> outcomes;
    // One answer for every snapshot: false stands for a driver that has since written another
    // picture over the raw file.
    bool stillInRawFile = true;
    std::function<void()> onTake;
    std::function<void()> onRead;
    int takes = 0;
    std::vector<int> savedSeconds;

private:
    std::mutex m_mutex;
    size_t m_marked = 0;
    std::condition_variable m_opened;
    bool m_bHeld = false;
};

// What the owner was told, one line per notice.
class FakeNotices : public SaveNotices {
public:
    void Saved(const std::string& path) override { told.push_back("saved " + path); }
    // Puts both arguments into one string, so a single comparison checks the reason and whether
    // the owner was told that the viewer has the picture.
    void NotSaved(const std::string& why, bool viewerShowsIt) override {
        told.push_back("not saved: " + why + (viewerShowsIt ? "; the viewer shows it" : ""));
    }
    // Each call is kept, repeated values too, so a test that compares the whole list also notices
    // a notice given twice.
    void Keeping(bool now) override { keeping.push_back(now); }
    std::vector<std::string> told;
    std::vector<bool> keeping;
};

class FakeLog : public MessageLog {
public:
    void Line(const std::string& text) override { lines.push_back(text); }
    // Looks for a part of a line, so it does not show how often something was logged. Count does
    // that for the conditions that may be logged once only.
    bool Has(const std::string& part) const {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(part) != std::string::npos;
        });
    }
    std::vector<std::string> lines;
};

// Starts each test with the camera plugged in and a client key that exists but holds no values. A
// value found there later was written by the client or by a step of the test.
class Autosave : public ::testing::Test {
protected:
    Autosave() {
        registry.AddKey(camera::kCameraKey);
        SetDriverDesc("TestCam");
        registry.AddKey(kClientKey);
        SetCameraStatus(camera::kStatusHandedOn);
    }

    void SetDriverDesc(const std::string& text) {
        // The size plus one takes in the terminating zero, as a registry string is stored:
        // "TestCam" becomes 8 bytes.
        registry.SetBytes(camera::kCameraKey, camera::kDriverDesc,
                          std::vector<uint8_t>(text.c_str(), text.c_str() + text.size() + 1));
    }
    void SetCameraStatus(uint32_t status) {
        registry.SetDwordValue(camera::kCameraKey, camera::kSnapShotStatus, status);
    }
    uint32_t Client(const char* name) const {
        // 99 stands for a value that isn't there, which keeps "never written" apart from a 0 that
        // the client wrote when giving the registration back.
        return registry.HasValue(kClientKey, name) ? registry.Dword(kClientKey, name) : 99;
    }
    // The monitor's hand-off: client status 1, camera status 2.
    ClientSignals::Wake HandOver() {
        // Both values are set inside one wait, so the client never sees half of the hand-off. It
        // reads them in the pass that follows.
        registry.SetDwordValue(kClientKey, camera::kSnapshotStatus, 1);
        SetCameraStatus(camera::kStatusHandedOn);
        return ClientSignals::Wake::change;
    }
    // A step that checks something after the client's previous pass.
    void Then(std::function<void()> check) {
        // The check is copied into the step, since it runs long after Then has returned. The wake
        // is a timeout, not a change: whatever the check alters in the registry or the session,
        // the client must find by looking again.
        signals.steps.push_back([check] {
            check();
            return ClientSignals::Wake::timeout;
        });
    }
    void Run() {
        // The client lives only for this call, so the checks after Run also see what its exit and
        // its end leave behind, such as open handles.
        AutosaveClient client(registry, system, signals, saver, queue, log);
        client.Run();
    }
    size_t Count(const std::string& part) const {
        return static_cast<size_t>(std::count_if(
            log.lines.begin(), log.lines.end(),
            [&](const std::string& line) { return line.find(part) != std::string::npos; }));
    }

    // The order of these members matters: the registry and the system are built on the call log,
    // and the queue on the saver. Members go in reverse order, so the queue, whose thread calls
    // the saver, is gone before the saver is.
    CallLog calls;
    FakeRegistry registry{calls};
    FakeSystem system{calls};
    FakeSignals signals;
    FakeSaver saver;
    SaveQueue queue{saver};
    FakeLog log;
};

}  // namespace

TEST_F(Autosave, RegistersSavesEachHandedSnapshotAndUnregistersAtExit) {
    // The first check runs in the first wait, so the client has to register in its first pass,
    // before anything wakes it.
    Then([&] { EXPECT_EQ(Client(camera::kSnapshotCustomClient), 1u); });
    signals.steps.push_back([&] { return HandOver(); });
    Then([&] {
        EXPECT_EQ(saver.takes, 1);
        EXPECT_EQ(Client(camera::kSnapshotStatus), 0u);
    });
    // No check follows the second hand-off. The client handles it in the pass before the next
    // wait, which finds no steps left and returns the exit.
    signals.steps.push_back([&] { return HandOver(); });
    Run();
    EXPECT_EQ(saver.Saves(), 2);
    EXPECT_EQ(Client(camera::kSnapshotStatus), 0u);
    EXPECT_EQ(Client(camera::kSnapshotCustomClient), 0u);
    EXPECT_EQ(signals.viewerSignals, 0);
    EXPECT_TRUE(log.Has("registered as the custom snapshot client"));
    EXPECT_TRUE(log.Has("saved C:\\shots\\Snapshot.png"));
    EXPECT_TRUE(log.Has("unregistered"));
    EXPECT_EQ(registry.OpenHandles(), 0);
    // The client opens the client key but does not create it; the key is the viewer's to make.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "create client"), 0);
}

TEST_F(Autosave, WritesNothingWhileTheCameraIsGoneAndRegistersAgainWhenItIsBack) {
    Then([&] {
        EXPECT_EQ(Client(camera::kSnapshotCustomClient), 1u);
        // The monitor reads status 0 and clears the registration.
        SetCameraStatus(camera::kStatusCleared);
        registry.SetDwordValue(kClientKey, camera::kSnapshotCustomClient, 0);
        // Cleared after the step's own writes, so that the list checked below covers only what
        // happens from the client's next pass on.
        calls.clear();
    });
    // The second form of a camera that is gone: the status value is missing altogether instead of
    // being set to the cleared state. The client must stay as quiet as with the first.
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

// Each case hands over one snapshot and fixes what the take, the save, the raw file and the viewer
// answer. The viewer is asked only when it could still show this picture or the saver is low on
// space; after a refused or unchanged file, or a raw file written over, it is left alone.
TEST_F(Autosave, EveryOutcomeOfATakeAndASaveIsAnsweredAndLogged) {
    const SaveOutcome taken = {SaveOutcome::taken, {}};
    struct Case {
        const char* name;
        SaveOutcome take;
        // Left empty in the cases where the take gives no snapshot, as no save is reached there.
        SaveOutcome save;
        bool stillInRawFile;
        bool viewerRunning;
        // How often the viewer is asked, whether or not it runs.
        int viewerSignals;
        const char* logged;
    };
    const Case cases[] = {
        {"saved",
         taken,
         {SaveOutcome::saved, "C:\\shots\\a.png"},
         true,
         true,
         0,
         "saved C:\\shots\\a.png"},
        {"refused",
         {SaveOutcome::refused, "C:\\VXRA862.RAW: the file is empty"},
         {},
         true,
         true,
         0,
         "snapshot not saved: C:\\VXRA862.RAW: the file is empty (the viewer would refuse it too)"},
        {"not read",
         {SaveOutcome::failed, "C:\\VXRA862.RAW: sharing violation"},
         {},
         true,
         true,
         1,
         "snapshot not taken: C:\\VXRA862.RAW: sharing violation; handed to the viewer instead"},
        {"unchanged",
         {SaveOutcome::unchanged, "C:\\VXRA862.RAW is the snapshot taken last"},
         {},
         true,
         true,
         0,
         "not saved again: C:\\VXRA862.RAW is the snapshot taken last"},
        {"low space",
         taken,
         {SaveOutcome::lowSpace, "only 12 MB are free"},
         true,
         true,
         1,
         "not saving: only 12 MB are free; the viewer shows the snapshots meanwhile"},
        {"save failed, viewer running",
         taken,
         {SaveOutcome::failed, "C:\\shots: access denied"},
         true,
         true,
         1,
         "could not save the snapshot: C:\\shots: access denied; handed to the viewer instead"},
        {"save failed, no viewer",
         taken,
         {SaveOutcome::failed, "C:\\shots: disk full"},
         true,
         false,
         1,
         "the viewer is not running either: the snapshot was not saved"},
        {"save failed, raw file written over",
         taken,
         {SaveOutcome::failed, "C:\\shots: disk full"},
         false,
         true,
         0,
         "could not save the snapshot taken at 2026-12-17 12:00:01: C:\\shots: disk full; the "
         "driver has written the next one over the raw file since: that snapshot is lost"},
    };
    // What the owner is told in each case, in the order above: a save, or a
    // failure and whether the viewer shows the picture instead.
    const char* const notices[] = {
        "saved C:\\shots\\a.png",
        "",
        "not saved: C:\\VXRA862.RAW: sharing violation; the viewer shows it",
        "",
        "",
        "not saved: C:\\shots: access denied; the viewer shows it",
        "not saved: C:\\shots: disk full",
        "not saved: C:\\shots: disk full; the driver has written the next one since",
    };
    // The two tables are matched by index, so a case added to one without the other stops the
    // build.
    static_assert(std::size(notices) == std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // These hide the fixture's members of the same names, so each case starts with no lines,
        // steps or counts from the one before. The registry is still the shared one.
        FakeSignals signals;
        FakeSaver saver;
        SaveQueue queue(saver);
        FakeLog log;
        FakeNotices told;
        saver.taken = c.take;
        saver.saved = c.save;
        saver.stillInRawFile = c.stillInRawFile;
        signals.viewerRunning = c.viewerRunning;
        // The registry outlives the cases, so the status is put back to 0. Otherwise a case that
        // left a 1 behind would make the next client take a snapshot before its own hand-off.
        registry.SetDwordValue(kClientKey, camera::kSnapshotStatus, 0);
        signals.steps.push_back([&] { return HandOver(); });
        AutosaveClient(registry, system, signals, saver, queue, log, &told).Run();
        // Exactly one take, also when it fails: the client does not try the same hand-off again.
        EXPECT_EQ(saver.takes, 1);
        // An empty entry means no notice at all, not an empty one. Low space is such a case: the
        // viewer is asked once, yet the owner gets no message.
        EXPECT_EQ(told.told, *notices[i] != '\0' ? std::vector<std::string>{notices[i]}
                                                 : std::vector<std::string>{});
        EXPECT_EQ(signals.viewerSignals, c.viewerSignals);
        // The status returns to 0 after every outcome, also where the raw file was not read and
        // the `read` callback therefore never ran.
        EXPECT_EQ(Client(camera::kSnapshotStatus), 0u);
        EXPECT_TRUE(log.Has(c.logged));
    }
}

// The status goes back to 0 as soon as the raw file is read, before the
// picture is saved: a snapshot that the viewer hands over during a long
// save is taken too, and the saves follow in order.
TEST_F(Autosave, SnapshotsHandedOverDuringALongSaveAreEachTakenAndSavedInOrder) {
    // Together these two fix the moment of the answer: still 1 when the take begins, already 0
    // once the raw file has been read. Answering sooner would let the driver write over a file
    // still being read.
    saver.onTake = [&] { EXPECT_EQ(Client(camera::kSnapshotStatus), 1u); };
    saver.onRead = [&] { EXPECT_EQ(Client(camera::kSnapshotStatus), 0u); };
    saver.Hold();
    for (int press = 1; press <= 3; ++press) {
        signals.steps.push_back([&] { return HandOver(); });
        // `press` is captured by value, because the loop is over by the time the step runs.
        Then([&, press] {
            EXPECT_EQ(saver.takes, press);
            EXPECT_EQ(Client(camera::kSnapshotStatus), 0u);
        });
    }
    Then([&] {
        EXPECT_EQ(saver.Saves(), 0) << "the first save still lasts";
        // The save held at the gate counts as in hand as well: one begun and two waiting make 3.
        EXPECT_EQ(queue.InHand(), 3u);
        saver.Release();
        // Waits here so that the client's next pass finds all three results ready.
        queue.WaitUntilSaved();
    });
    Run();
    EXPECT_EQ(saver.savedSeconds, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(saver.Marked(), 0u) << "nothing left in hand";
    EXPECT_EQ(Count("saved C:\\shots\\Snapshot.png"), 3u);
}

// With eight pictures waiting, the registration is given back until they
// are saved, so that the viewer shows the snapshots meanwhile; one that the
// viewer handed over in that moment is still taken.
TEST_F(Autosave, AtEightWaitingPicturesTheViewerTakesOverUntilTheyAreSaved) {
    saver.Hold();
    // Nothing can be saved while the gate is held, so each hand-off adds one picture and the last
    // of this loop reaches the bound.
    for (size_t press = 0; press < AutosaveClient::kMostInHand; ++press) {
        signals.steps.push_back([&] { return HandOver(); });
    }
    Then([&] {
        EXPECT_EQ(Client(camera::kSnapshotCustomClient), 0u) << "given back at the bound";
        EXPECT_EQ(saver.Marked(), AutosaveClient::kMostInHand);
    });
    signals.steps.push_back([&] { return HandOver(); });  // handed over in that moment
    Then([&] {
        // The eight of the loop and the one after the registration was given back: being
        // unregistered does not keep the client from answering a hand-off already made.
        EXPECT_EQ(saver.takes, 9);
        EXPECT_EQ(Client(camera::kSnapshotStatus), 0u);
        EXPECT_EQ(Client(camera::kSnapshotCustomClient), 0u);
        saver.Release();
        queue.WaitUntilSaved();
    });
    // One pass after the queue has emptied, the client registers again without a hand-off or a
    // registry change to wake it.
    Then([&] { EXPECT_EQ(Client(camera::kSnapshotCustomClient), 1u) << "registered again"; });
    Run();
    EXPECT_EQ(saver.Saves(), 9);
    // Once each, although the ninth picture arrives while the client is already past the bound.
    EXPECT_EQ(Count("snapshots wait to be saved: unregistered until they are"), 1u);
    EXPECT_EQ(Count("the waiting snapshots are saved: registering again"), 1u);
    EXPECT_EQ(Count("saved C:\\"), 9u);
}

TEST_F(Autosave, AtExitItGivesTheRegistrationBackAndSavesWhatWaits) {
    saver.Hold();
    signals.steps.push_back([&] { return HandOver(); });
    signals.steps.push_back([&] { return HandOver(); });
    // The gate has to open before the exit is returned. The client waits at exit for the pictures
    // in hand, and with the gate held that wait would not end.
    signals.steps.push_back([&] {
        saver.Release();
        return ClientSignals::Wake::exit;
    });
    Run();
    EXPECT_EQ(saver.Saves(), 2);
    EXPECT_EQ(Count("saved C:\\"), 2u);
    EXPECT_EQ(Client(camera::kSnapshotCustomClient), 0u);
}

// There are no steps, so the first wait brings the exit. The snapshot left pending must be found
// in the first pass, without a fresh hand-off to announce it.
TEST_F(Autosave, TakesOverARegistrationLeftBehindAndSavesItsPendingSnapshotAtOnce) {
    registry.SetDwordValue(kClientKey, camera::kSnapshotCustomClient, 1);
    registry.SetDwordValue(kClientKey, camera::kSnapshotStatus, 1);
    Run();
    EXPECT_EQ(saver.Saves(), 1);
    EXPECT_EQ(Client(camera::kSnapshotStatus), 0u);
    EXPECT_TRUE(log.Has("took over the custom client registration"));
}

// The empty steps let the client meet the same reason a second time. The first three log lines
// must then be the three different reasons in order; a reason logged twice would push the others
// out of place.
TEST_F(Autosave, WaitsForMissingKeysLoggingEachReasonOnce) {
    registry.DeleteValue(camera::kCameraKey, camera::kDriverDesc);
    Then([] {});
    Then([&] { SetDriverDesc("OtherCam"); });  // its client key doesn't exist
    Then([] {});
    // A description of 260 characters, more than the client accepts. It is turned down for its
    // length, not reported as a missing client key.
    Then([&] { SetDriverDesc(std::string(260, 'x')); });
    Then([&] { SetDriverDesc("TestCam"); });
    Then([&] { EXPECT_EQ(Client(camera::kSnapshotCustomClient), 1u); });
    Run();
    const std::vector<std::string> waits(log.lines.begin(), log.lines.begin() + 3);
    EXPECT_NE(waits[0].find("no DriverDesc in the camera key (the driver writes it when the "
                            "camera is first plugged in)"),
              std::string::npos)
        << waits[0];
    EXPECT_NE(waits[1].find("no client key HKLM\\SOFTWARE\\Quelbrin\\OtherCam (a running viewer "
                            "makes it"),
              std::string::npos)
        << waits[1];
    EXPECT_NE(waits[2].find("too long"), std::string::npos) << waits[2];
    // The first wait comes while the client still looks for its keys, the last one after it has
    // registered, so the two show both intervals.
    EXPECT_EQ(signals.timeouts[0], AutosaveClient::kLocateRetryMs)
        << "the camera maker's key isn't there to be watched";
    EXPECT_EQ(signals.timeouts.back(), AutosaveClient::kSafetyPollMs)
        << "both keys watched, the poll only stands behind them";
    EXPECT_FALSE(registry.HasKey(std::string(camera::kClientKeyPrefix) + "OtherCam"));
}

// Any user may write DriverDesc: "ORBEX\VXRA862" would make the camera key
// itself the client key, whose SnapshotStatus is the driver's.
TEST_F(Autosave, ADriverDescWithABackslashIsRefusedAndLoggedOnce) {
    const std::string cameraAsClient = std::string(camera::kClientKeyPrefix) + "ORBEX\\VXRA862";
    registry.AddKey(cameraAsClient);
    SetDriverDesc("ORBEX\\VXRA862");
    // Two further passes over the same refused text, so that the count of 1 below shows the
    // refusal isn't logged at each poll.
    Then([] {});
    Then([] {});
    Then([&] { SetDriverDesc("TestCam"); });
    Then([&] { EXPECT_EQ(Client(camera::kSnapshotCustomClient), 1u); });
    Run();
    // Neither value may turn up under that key, which shows that the client didn't register there
    // or answer a status there.
    EXPECT_FALSE(registry.HasValue(cameraAsClient, camera::kSnapshotCustomClient));
    EXPECT_FALSE(registry.HasValue(cameraAsClient, camera::kSnapshotStatus));
    EXPECT_EQ(Count("\"ORBEX\\VXRA862\" contains a backslash"), 1u)
        << testing::PrintToString(log.lines);
}

// The client key exists here, so a write at exit would be possible. The missing value shows that a
// client which never registered does not write a 0 either.
TEST_F(Autosave, AnExitWhileWaitingForTheKeysWritesNothing) {
    registry.DeleteValue(camera::kCameraKey, camera::kDriverDesc);
    Run();
    EXPECT_FALSE(registry.HasValue(kClientKey, camera::kSnapshotCustomClient));
    EXPECT_EQ(registry.OpenHandles(), 0);
}

TEST_F(Autosave, RegistersOnlyWhileItsSessionIsAtTheConsole) {
    system.activeSession = false;
    // 99 here and 0 further down are different results: at first the value was never written,
    // later the client gave back a registration it had made.
    Then([&] { EXPECT_EQ(Client(camera::kSnapshotCustomClient), 99u) << "not registered"; });
    // The session changes without a registry change, so the client has to ask for it again after a
    // plain timeout.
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
    // Grants the client's own access but not the right to be notified. The client asks for both
    // together, so the opening is refused and it has to name the refusal in the log.
    registry.Grant(kClientKey, camera::kClientKeyAccess);
    signals.steps.push_back([] { return ClientSignals::Wake::exit; });
    Run();
    EXPECT_EQ(registry.AskedFor(camera::kCameraKey), camera::kCameraWatchAccess);
    EXPECT_EQ(registry.AskedFor(kClientKey), camera::kClientKeyAccess | camera::kKeyNotify);
    EXPECT_TRUE(log.Has("refused to open the client key"));
    EXPECT_TRUE(log.Has("an administrator repairs"));
}

TEST_F(Autosave, LastingConditionsOfTheSaverAreLoggedOnceUntilTheyEnd) {
    // The first three saves find too little space; the fourth falls back to `saved`, which ends
    // the condition and brings the line about free space.
    saver.outcomes.assign(3, {SaveOutcome::lowSpace, "only 12 MB are free"});
    for (int press = 0; press < 4; ++press) {
        // No step waits for the queue, so a result may reach the client some passes later. The
        // checks therefore stand after Run, which returns only when the waiting saves are done.
        signals.steps.push_back([&] { return HandOver(); });
    }
    Run();
    EXPECT_EQ(saver.takes, 4);
    EXPECT_EQ(saver.Saves(), 4) << "each is tried; three find the disk full";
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
    // Deleted and written again within one wait: by its name the key is never missing when the
    // client looks. It has to notice that the key it holds open is the deleted one and open the
    // new one, or it would go on reading a dead key.
    signals.steps.push_back([&] {
        registry.DeleteKey(camera::kCameraKey);
        registry.AddKey(camera::kCameraKey);
        SetDriverDesc("TestCam");
        SetCameraStatus(camera::kStatusHandedOn);
        return ClientSignals::Wake::change;
    });
    signals.steps.push_back([&] { return HandOver(); });
    Run();
    EXPECT_EQ(saver.Saves(), 1);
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
    // Five passes without the key. A line logged at each of them would break the bound on the
    // log's length below.
    for (int poll = 0; poll < 5; ++poll) {
        Then([] {});
    }
    signals.steps.push_back([&] {
        registry.AddKey(kClientKey);
        // A timeout, not a change: the client finds the new key by its own retry.
        return ClientSignals::Wake::timeout;
    });
    Then([&] { EXPECT_EQ(Client(camera::kSnapshotCustomClient), 1u); });
    signals.steps.push_back([&] { return HandOver(); });
    Run();
    EXPECT_EQ(saver.Saves(), 1);
    EXPECT_LE(log.lines.size(), 9u) << "the log stays short";
    // One line for the first registration and one for the registration in the key made again.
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
    // The new client key doesn't exist yet. The old registration must be given back in this pass
    // already, not only once the new key can be used.
    Then([&] { EXPECT_EQ(Client(camera::kSnapshotCustomClient), 0u) << "given back"; });
    signals.steps.push_back([&] {
        registry.AddKey(newKey);
        return ClientSignals::Wake::timeout;
    });
    // Read directly from the new key, as Client looks only at the old one.
    Then([&] { EXPECT_EQ(registry.Dword(newKey, camera::kSnapshotCustomClient), 1u); });
    Run();
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& line) {
                                return line.find("DriverDesc is now \"NewCam\"") !=
                                       std::string::npos;
                            }),
              1);
}

// The board adds up saves while a notice shows: three saves give "3 snapshots saved" with the last
// file's name. Gone ends the count, so the next save is announced as a single one again.
TEST(NoticeBoard, OneNoticeAtATimeSumsTheSavesWhileItShowsAndQuietShowsOnlyFailures) {
    NoticeBoard board(false);
    const auto first = board.Saved("C:\\Pictures\\Kelvaro\\Snapshot 1.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title, "Snapshot saved");
    EXPECT_EQ(first->text, "Snapshot 1.png");
    EXPECT_EQ(first->file, "C:\\Pictures\\Kelvaro\\Snapshot 1.png");
    board.Saved("C:\\Pictures\\Kelvaro\\Snapshot 2.png");
    const auto third = board.Saved("C:\\Pictures\\Kelvaro\\Snapshot 3.png");
    EXPECT_EQ(third->title, "3 snapshots saved");
    EXPECT_EQ(third->text, "The last: Snapshot 3.png");
    EXPECT_EQ(third->file, "C:\\Pictures\\Kelvaro\\Snapshot 3.png");
    board.Gone();
    EXPECT_EQ(board.Saved("C:\\x\\Snapshot 4.png")->title, "Snapshot saved");

    const NoticeBoard::Notice failed = board.NotSaved("C:\\x: disk full", true);
    EXPECT_EQ(failed.title, "Snapshot not saved");
    EXPECT_EQ(failed.text, "C:\\x: disk full. Kelvaro shows the picture instead.");
    // Snapshot 4 was announced just before, yet this isn't "2 snapshots saved": the failure
    // between them has taken the notice's place and the count starts anew.
    EXPECT_EQ(board.Saved("C:\\x\\Snapshot 5.png")->title, "Snapshot saved");
    EXPECT_NE(board.NotSaved("C:\\x: disk full", false).text.find("lost"), std::string::npos);

    // Quiet gives no notice for a save, but a failure still returns one.
    NoticeBoard quiet(true);
    EXPECT_FALSE(quiet.Saved("C:\\x\\Snapshot 1.png"));
    EXPECT_EQ(quiet.NotSaved("C:\\x: disk full", true).title, "Snapshot not saved");
}

// What the last run left unsaved, at the next start: the one snapshot the
// raw file still holds goes to the viewer; the log counts what is lost.
TEST(InterruptedSaves, TheOneTheRawFileStillHoldsGoesToTheViewerAndTheRestAreCounted) {
    const struct {
        const char* name;
        // The number left unsaved, and whether the raw file still holds one of them. With a viewer
        // running, that one is handed over and the rest is lost: of 3, 1 goes to the viewer and 2
        // are lost. Without a viewer all of them count as lost.
        InterruptedSaveMarker::InterruptedSaves interrupted;
        bool viewerRunning;
        int viewerSignals;
        const char* logged;  // nullptr: nothing
    } cases[] = {
        {"nothing left", {0, false}, true, 0, nullptr},
        {"the raw file holds one of them",
         {3, true},
         true,
         1,
         "the last run ended with 3 snapshot(s) not yet saved: the one the raw file still "
         "holds was handed to the viewer; 2 lost"},
        {"the raw file holds the only one",
         {1, true},
         true,
         1,
         "the last run ended with 1 snapshot(s) not yet saved: the one the raw file still "
         "holds was handed to the viewer"},
        {"the raw file holds none",
         {2, false},
         true,
         0,
         "the last run ended with 2 snapshot(s) not yet saved, and the raw file holds none of "
         "them any more: 2 lost"},
        {"no viewer runs",
         {2, true},
         false,
         1,
         "the last run ended with 2 snapshot(s) not yet saved, and no viewer runs: 2 lost"},
    };
    for (const auto& c : cases) {
        FakeSignals signals;
        signals.viewerRunning = c.viewerRunning;
        FakeLog log;
        HandInterruptedSaves(c.interrupted, signals, log);
        // With {2, false} the viewer isn't asked at all: the raw file no longer holds any of these
        // pictures, so it would show a different one.
        EXPECT_EQ(signals.viewerSignals, c.viewerSignals) << c.name;
        if (c.logged == nullptr) {
            EXPECT_TRUE(log.lines.empty()) << c.name;
        } else {
            // Compares the whole log, so exactly one line is allowed for each interrupted run.
            EXPECT_EQ(log.lines, std::vector<std::string>{c.logged}) << c.name;
        }
    }
}

// Keep and show: the viewer is asked at each take, before the save; a save
// that fails then leaves the snapshot with the viewer, never shown twice.
TEST_F(Autosave, ShowingEachSnapshotTooAsksTheViewerAtTheTakeAndOnceOnly) {
    struct Case {
        const char* name;
        SaveOutcome save;
        const char* logged;
        const char* notice;
    };
    const Case cases[] = {
        {"saved",
         {SaveOutcome::saved, "C:\\shots\\a.png"},
         "saved C:\\shots\\a.png",
         "saved C:\\shots\\a.png"},
        {"save failed",
         {SaveOutcome::failed, "C:\\shots: access denied"},
         "could not save the snapshot: C:\\shots: access denied; the viewer has shown it",
         "not saved: C:\\shots: access denied; the viewer shows it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSignals signals;
        FakeSaver saver;
        SaveQueue queue(saver);
        FakeLog log;
        FakeNotices told;
        saver.saved = c.save;
        // Holds the save so that it can't have failed by the time the signals are counted.
        // Otherwise the one signal could come from the fallback after a failed save instead of
        // from the take.
        saver.Hold();
        registry.SetDwordValue(kClientKey, camera::kSnapshotStatus, 0);
        signals.steps.push_back([&] { return HandOver(); });
        signals.steps.push_back([&] {
            EXPECT_EQ(signals.viewerSignals, 1) << "not asked before the save";
            saver.Release();
            return ClientSignals::Wake::timeout;
        });
        AutosaveClient client(registry, system, signals, saver, queue, log, &told);
        // Set before Run, so that it already applies to the first snapshot.
        client.ShowEachSnapshotToo(true);
        client.Run();
        // Still 1 after the save has ended: the failed save must not ask the viewer a second time,
        // yet the owner's notice may say that the viewer shows the picture.
        EXPECT_EQ(signals.viewerSignals, 1);
        EXPECT_EQ(told.told, std::vector<std::string>{c.notice});
        EXPECT_TRUE(log.Has(c.logged));
    }
}

// The icon's tooltip names the folder only while the snapshots are kept:
// waiting for the camera's keys, or with the camera gone, it says so.
TEST_F(Autosave, TellsTheOwnerWhetherItKeepsTheSnapshotsOrWaitsForTheCamera) {
    registry.DeleteValue(camera::kCameraKey, camera::kDriverDesc);
    FakeNotices told;
    Then([&] { SetDriverDesc("TestCam"); });
    Then([&] { EXPECT_EQ(told.keeping, (std::vector<bool>{false, true})); });
    Then([&] {
        SetCameraStatus(camera::kStatusCleared);
        registry.SetDwordValue(kClientKey, camera::kSnapshotCustomClient, 0);
    });
    Then([&] { EXPECT_EQ(told.keeping.back(), false) << "the camera is gone"; });
    Then([&] { SetCameraStatus(camera::kStatusHandedOn); });
    AutosaveClient(registry, system, signals, saver, queue, log, &told).Run();
    // In order: waiting for DriverDesc, registered, camera gone, camera back, and the end at exit.
    // The passes in which nothing changes add no entry.
    EXPECT_EQ(told.keeping, (std::vector<bool>{false, true, false, true, false}));
}
