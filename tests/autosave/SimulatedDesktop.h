#pragma once

// A deterministic desktop for the auto-saver's portable core: the driver
// pressing the button at set times, the viewer polling every 400 ms and
// handing each snapshot over or showing it, a raw file, a snapshot folder
// and a spool on the disk, a clipboard, the session's end and the process
// ended by Windows. Time is virtual. The client's own thread runs the
// desktop inside each wait (ClientSignals::Wait), event by event; the save
// queue's and the clipboard's threads stop at a gate in each call until the
// virtual time of their end, so that every run of one case takes the same
// steps in the same order.
//
// Every seam call of the core (registry, raw file, saves, clipboard, clock,
// viewer) is a fault point: a scripted fault fails it, gives it odd data,
// or holds it for a bounded time. After a run the promises are checked:
// each snapshot pressed ends in exactly one file in the folder, the viewer
// showing it, or a logged reason; and the viewer's hand-over is answered
// within one of its polls.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ClientSignals.h"
#include "RawSnapshotSaver.h"
#include "SaveNotices.h"
#include "SnapshotClipboard.h"
#include "monitor/FakePlatform.h"
#include "program/MessageLog.h"

namespace sim {

// The seam calls a fault can strike.
enum class Point {
    kRegistryRead,   // RegistryApi::QueryValue
    kRegistryWrite,  // RegistryApi::SetDword
    kRegistryOpen,   // RegistryApi::OpenKeyEx
    kTake,           // SnapshotSaver::Take: the raw file
    kSave,           // SnapshotSaver::Save: the folder's disk
    kClipboard,      // SnapshotClipboard::Put
    kClock,          // the local time a snapshot is named by
    kViewer,         // ClientSignals::SignalViewer
    kCount
};
const char* NameOf(Point point);

struct Fault {
    enum class Kind {
        kFail,  // the call fails as Windows fails it
        kOdd,   // it answers something odd: a status of 7, a full disk, the clock an hour back
        kHold,  // it takes `holdMs` of virtual time
    };
    Kind kind;
    int64_t holdMs = 0;
};
const char* NameOf(Fault::Kind kind);

// One case: when the driver presses, what goes wrong and when, and what
// the owner chose.
struct Scenario {
    std::vector<int64_t> presses = {100, 1100, 2100};
    // The fault of the n-th call (from 1) of a point.
    std::map<std::pair<Point, int>, Fault> faults;
    int64_t saveMs = 20;      // a save without a fault
    int64_t clipboardMs = 5;  // a copy without a fault
    bool copyToClipboard = true;
    bool alsoShow = false;
    // The session ends at this time, and Windows ends the process once
    // `endAllowsMs` has passed.
    std::optional<int64_t> sessionEndsAt;
    int64_t endAllowsMs = 4000;
    int64_t runsUntil = 8000;  // the exit request, unless the session ended
    std::string description;
};

// The virtual clock, and what every party of the desktop shares.
class Desktop {
public:
    explicit Desktop(const std::string& directory, Scenario scenario);
    ~Desktop();

    const Scenario& Case() const { return m_case; }
    std::string RawPath() const { return m_directory + "/VXRA862.RAW"; }
    std::string Folder() const { return m_directory + "/shots"; }
    std::string SpoolFolder() const { return m_directory + "/unsaved"; }
    std::string MarkerPath() const { return m_directory + "/autosave.saving"; }

    // The fault of this call of `point`, if any; counts the call. Any thread.
    std::optional<Fault> FaultOf(Point point);
    int Calls(Point point) const;
    // A client-thread call that holds: its virtual time passes.
    void Hold(int64_t ms);
    int64_t Now() const;
    LocalTime LocalNow();

    // The process: alive while it runs; Windows ends it at the session's
    // end; draining once its exit is asked for, when its saves run freely.
    bool Alive() const;
    bool Draining() const;
    bool Killed() const { return m_killed; }
    // The next run of the program, after Windows ended the last one.
    void Restart();

    // The client thread's wait: runs the desktop until a watched change, a
    // wake-up, the exit or `timeoutMs`.
    ClientSignals::Wake RunUntilWoken(uint32_t timeoutMs);
    void Watch(const std::string& keyPath, bool subtree);
    void StopWatching();
    void WakeUp();
    // The client's writes (`written` unless Windows refused), and what they
    // change.
    void ClientWrote(const std::string& keyPath, const std::string& name, uint32_t value,
                     bool written);
    bool ShowRawFile();  // the viewer's refresh event

    // The parts that run on threads of their own park at their gate until
    // the time of their end.
    void ParkSave(int snapshot, int64_t durationMs);
    void ParkCopy(const CSnapshotImage* image, int64_t durationMs);
    void Taken(const CSnapshotImage& image, int snapshot);
    // How the program's threads tell the desktop where they stand.
    std::function<size_t()> savesInHand;
    std::function<bool()> copiesBusy;
    // The session's end as the icon's window gets it.
    std::function<bool()> sessionEnding;
    std::function<void()> sessionEnds;

    FakeRegistry& Registry() { return m_registry; }
    FakeSystem& System() { return m_system; }

    // The picture the driver writes for snapshot `n`, and the snapshot a
    // picture is.
    static std::vector<uint8_t> RawOf(int n);
    static int SnapshotOf(const uint8_t* bgr);

    // What the checks read.
    struct HandOver {
        int snapshot;
        int64_t at;
        std::optional<int64_t> answeredAt;
    };
    std::vector<HandOver> HandOvers() const;
    std::set<int> Shown() const;
    int Pressed() const { return m_pressed; }
    // When each run of the program ended, by its exit or by Windows.
    std::vector<int64_t> EndedAt() const;

private:
    struct Gate {
        int64_t readyAt;
        bool open = false;
    };
    bool Settled() const;
    void Settle(std::unique_lock<std::mutex>& lock);
    int64_t NextEvent() const;
    void RunEventsAt(int64_t at, std::unique_lock<std::mutex>& lock);
    void Press(int n);
    void Poll();
    void Changed(const std::string& keyPath);
    void Park(std::unique_lock<std::mutex>& lock, int64_t readyAt);

    const std::string m_directory;
    const Scenario m_case;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int64_t m_now = 0;
    CallLog m_calls;
    FakeRegistry m_registry{m_calls};
    FakeSystem m_system{m_calls};
    int m_counts[static_cast<int>(Point::kCount)] = {};
    size_t m_nextPress = 0;
    int m_pressed = 0;
    int m_rawSnapshot = 0;
    int64_t m_nextPoll = 0;
    std::vector<HandOver> m_handOvers;
    std::vector<int64_t> m_endedAt;
    std::set<int> m_shown;
    std::map<std::string, bool> m_watched;  // key path: subtree
    std::set<std::string> m_changedKeys;
    bool m_wokenUp = false;
    // Read without the lock by the log, which other threads write under
    // locks of their own.
    std::atomic<bool> m_alive{true};
    bool m_draining = false;
    bool m_killed = false;
    bool m_endAsked = false;
    int64_t m_endAt = -1;
    int64_t m_exitAt;
    // Virtual times: when each snapshot was taken, when the last save and
    // the last copy ended.
    std::map<int, int64_t> m_takenAt;
    std::map<const CSnapshotImage*, int> m_images;
    int64_t m_lastSaveEnd = 0;
    int64_t m_lastCopyEnd = 0;
    std::vector<Gate*> m_gates;
    int m_parked = 0;
    // The client's own thread, which waits on the desktop: a save or a copy
    // made there holds the client itself.
    std::thread::id m_clientThread;
};

// The seams, each over the desktop.
class Registry : public RegistryApi {
public:
    explicit Registry(Desktop& desktop) : m_desktop(desktop) {}
    long OpenKeyEx(const char* path, uint32_t access, OsHandle& key) override;
    long OpenKey(const char* path, OsHandle& key) override;
    OsHandle CreateKey(const char* path) override;
    long CreateKeyEx(const char* path, uint32_t access, void* descriptor, OsHandle& key) override;
    long QueryValue(OsHandle key, const char* name, void* data, uint32_t& size) override;
    long NotifyValueChange(OsHandle key, OsHandle event) override;
    void SetDword(OsHandle key, const char* name, uint32_t value) override;
    void CloseKey(OsHandle key) override;
    std::string PathOf(OsHandle key) const;

private:
    Desktop& m_desktop;
    std::map<OsHandle, std::string> m_paths;
};

class Signals : public ClientSignals {
public:
    Signals(Desktop& desktop, Registry& registry) : m_desktop(desktop), m_registry(registry) {}
    bool WatchKey(OsHandle key, bool subtree) override;
    void StopWatching() override { m_desktop.StopWatching(); }
    Wake Wait(uint32_t timeoutMs) override { return m_desktop.RunUntilWoken(timeoutMs); }
    void WakeUp() override { m_desktop.WakeUp(); }
    bool SignalViewer() override;

private:
    Desktop& m_desktop;
    Registry& m_registry;
};

// The real saver, behind the desktop's faults and gates.
class Saver : public SnapshotSaver {
public:
    explicit Saver(Desktop& desktop);
    TakeResult Take(const std::function<void()>& read) override;
    SaveOutcome Save(const TakenSnapshot& snapshot) override;
    bool StillInRawFile(const TakenSnapshot& snapshot) const override;
    void MarkInHand(const std::vector<FileStamp>& stamps) override;
    RawSnapshotSaver& Real() { return m_real; }

private:
    Desktop& m_desktop;
    RawSnapshotSaver m_real;
};

class Clipboard : public SnapshotClipboard {
public:
    explicit Clipboard(Desktop& desktop) : m_desktop(desktop) {}
    std::string Put(const CSnapshotImage& image) override;

private:
    Desktop& m_desktop;
};

// The process's log: lines of a process Windows has ended are gone.
class Log : public MessageLog {
public:
    explicit Log(Desktop& desktop) : m_desktop(desktop) {}
    void Line(const std::string& text) override;
    std::vector<std::string> Lines() const;

private:
    Desktop& m_desktop;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

class Notices : public SaveNotices {
public:
    void Saved(const std::string&) override {}
    void NotSaved(const std::string&, bool) override {}
    void Keeping(bool) override {}
};

// What a case came to: the promises broken, in words; none when it held.
struct Verdict {
    std::vector<std::string> broken;
    std::map<Point, int> calls;  // the calls of each point the case made
};

// Runs the case on a desktop of its own in `directory`: the program until
// its exit, or until Windows ends it and it starts again.
Verdict RunCase(const std::string& directory, const Scenario& scenario);

}  // namespace sim
