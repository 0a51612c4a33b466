/*
 * Plays scenarios against the autosave client in virtual time, then checks that no pressed
 * snapshot vanished unexplained. The client's thread moves the clock: RunUntilWoken steps to the
 * next due event, while worker threads wait at gates in Park and Settle lets them come to rest.
 * The seam classes pass the client's calls on to fakes or real parts and ask FaultOf where to
 * fail, answer oddly or hold. m_mutex guards the shared state and isn't recursive, so it is
 * released around the session callbacks. RunCase builds a new client per process run but keeps one
 * desktop across restarts.
 */
#include "SimulatedDesktop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "AutosaveClient.h"
#include "ClipboardCopies.h"
#include "FileSnapshotSpool.h"
#include "InterruptedSaveMarker.h"
#include "SaveQueue.h"
#include "SessionEnd.h"
#include "image/SnapshotImage.h"
#include "monitor/CameraDriverInterface.h"
#include "support/RawFileBuilder.h"

namespace sim {

namespace {

// The viewer's poll interval, and also the longest RunCase lets a hand-over wait for its answer.
constexpr int64_t kPollMs = 400;
constexpr int64_t kNever = INT64_MAX;
constexpr int kWidth = 8;
constexpr int kHeight = 6;
const std::string kClientKey = std::string(camera::kClientKeyPrefix) + "SimCam";

// The backslash test keeps siblings apart: with top A, A\B is within it and AB is not.
bool Within(const std::string& path, const std::string& top) {
    return path == top || (path.size() > top.size() && path.compare(0, top.size(), top) == 0 &&
                           path[top.size()] == '\\');
}

uint32_t DwordOf(FakeRegistry& registry, const std::string& key, const char* name) {
    return registry.HasValue(key, name) ? registry.Dword(key, name) : 0;
}

}  // namespace

// Indexed by the enumerator's value, so the names must stay in the order of Point.
const char* NameOf(Point point) {
    static const char* const kNames[] = {"registry read", "registry write", "registry open",
                                         "raw file",      "save",           "clipboard",
                                         "clock",         "viewer"};
    return kNames[static_cast<int>(point)];
}

const char* NameOf(Fault::Kind kind) {
    static const char* const kNames[] = {"fails", "answers oddly", "holds"};
    return kNames[static_cast<int>(kind)];
}

// Empties the directory, which must therefore belong to this case alone. The camera's last
// snapshot starts as already handed on, so the first poll finds nothing new. m_exitAt reads
// m_case, as scenario has been moved from by then.
Desktop::Desktop(const std::string& directory, Scenario scenario)
    : m_directory(directory), m_case(std::move(scenario)), m_exitAt(m_case.runsUntil) {
    std::filesystem::remove_all(m_directory);
    std::filesystem::create_directories(m_directory);
    m_registry.AddKey(camera::kClientKeyParent);
    m_registry.AddKey(camera::kCameraKey);
    const std::string desc = "SimCam";
    // One byte past the text goes in too, so that the stored value carries its terminating null.
    m_registry.SetBytes(camera::kCameraKey, camera::kDriverDesc,
                        std::vector<uint8_t>(desc.c_str(), desc.c_str() + desc.size() + 1));
    m_registry.SetDwordValue(camera::kCameraKey, camera::kSnapShotStatus, camera::kStatusHandedOn);
    m_registry.AddKey(kClientKey);
    if (m_case.sessionEndsAt) {
        m_endAt = *m_case.sessionEndsAt;
    }
}

Desktop::~Desktop() {
    std::error_code ignored;
    std::filesystem::remove_all(m_directory, ignored);
}

// Counts the calls of each point from 1, with or without a fault, so a fault keyed {kSave, 3} hits
// the third save. Restart doesn't reset the counts: the numbering runs on through the process runs
// of a case.
std::optional<Fault> Desktop::FaultOf(Point point) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    const int call = ++m_counts[static_cast<int>(point)];
    const auto it = m_case.faults.find({point, call});
    return it == m_case.faults.end() ? std::nullopt : std::optional<Fault>(it->second);
}

int Desktop::Calls(Point point) const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_counts[static_cast<int>(point)];
}

// Only moves the clock. Presses, polls and gates that fall due meanwhile wait until RunUntilWoken
// catches up: 1000 held for 700 gives 1700, and a poll due at 1200 runs late.
void Desktop::Hold(int64_t ms) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_now += ms;
}

int64_t Desktop::Now() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_now;
}

// Noon of 2027-01-04 and the virtual seconds; a clock fault sets it an hour
// back, or stops it at noon.
LocalTime Desktop::LocalNow() {
    // With m_now at 90000 the seconds are 90 + 43200 = 43290, which is 12:01:30; kOdd gives
    // 11:01:30, and a hold changes nothing. The hour isn't wrapped, so it stays below 24 only
    // while a case spans less than twelve virtual hours.
    const std::optional<Fault> fault = FaultOf(Point::kClock);
    const int64_t seconds =
        fault && fault->kind == Fault::Kind::kFail ? 12 * 3600 : Now() / 1000 + 12 * 3600;
    const int64_t shifted = fault && fault->kind == Fault::Kind::kOdd ? seconds - 3600 : seconds;
    return {2027,
            1,
            4,
            static_cast<int>(shifted / 3600),
            static_cast<int>(shifted / 60 % 60),
            static_cast<int>(shifted % 60)};
}

bool Desktop::Alive() const {
    return m_alive;
}

bool Desktop::Draining() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_draining;
}

// Watches and pending changes die with the process, while the registry, the fault counts, the
// hand-overs and the presses still to come carry over. Setting both end times to now keeps the new
// run's saves and copies from queueing behind those that were cut off.
void Desktop::Restart() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_alive = true;
    m_killed = false;
    m_draining = false;
    m_watched.clear();
    m_changedKeys.clear();
    m_wokenUp = false;
    m_now += 1000;
    m_lastSaveEnd = m_lastCopyEnd = m_now;
    m_exitAt = m_now + 3000;
    m_nextPoll = m_now;
}

// Every pixel has the same colour, with the snapshot's number in blue and green: 300 gives blue 44
// and green 1, and SnapshotOf reads 44 + 256 = 300 back. Row order therefore doesn't matter, but
// numbers must stay below 65536.
std::vector<uint8_t> Desktop::RawOf(int n) {
    const uint8_t blue = static_cast<uint8_t>(n & 0xFF);
    const uint8_t green = static_cast<uint8_t>((n >> 8) & 0xFF);
    std::vector<uint8_t> pixels;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            pixels.insert(pixels.end(), {blue, green, 0x5A});
        }
    }
    return RawFileBuilder::Rgb24(kWidth, kHeight, pixels).Bytes();
}

int Desktop::SnapshotOf(const uint8_t* bgr) {
    return bgr[0] | (bgr[1] << 8);
}

void Desktop::Watch(const std::string& keyPath, bool subtree) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_watched[keyPath] = subtree;
}

void Desktop::StopWatching() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_watched.clear();
}

// The flag stays set until the client's next pass through RunUntilWoken, so a wake-up sent while
// the client isn't waiting isn't lost.
void Desktop::WakeUp() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_wokenUp = true;
    m_changed.notify_all();
}

// With the lock held.
void Desktop::Changed(const std::string& keyPath) {
    m_changedKeys.insert(keyPath);
}

void Desktop::ClientWrote(const std::string& keyPath, const std::string& name, uint32_t value,
                          bool written) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    // A 0 in the client's status is its answer. The value can't tell which snapshot it is for, so
    // it settles all hand-overs still open, and a time once set stands.
    if (keyPath == kClientKey && name == camera::kSnapshotStatus && value == 0) {
        for (HandOver& handOver : m_handOvers) {
            if (!handOver.answeredAt && handOver.at <= m_now) {
                handOver.answeredAt = m_now;
            }
        }
    }
    if (written) {
        Changed(keyPath);
    }
}

bool Desktop::ShowRawFile() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_rawSnapshot != 0) {
        m_shown.insert(m_rawSnapshot);
    }
    return true;
}

// Ties the image's address to its number, because ParkCopy gets only the image; a later image at
// the same address overwrites the entry. The time is the earliest at which this snapshot's save or
// copy can start.
void Desktop::Taken(const CSnapshotImage& image, int snapshot) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_images[&image] = snapshot;
    m_takenAt[snapshot] = m_now;
}

// A save or a copy waits here until the desktop's time reaches its end; it
// runs freely once the program drains, and not at all once it is ended.
void Desktop::Park(std::unique_lock<std::mutex>& lock, int64_t readyAt) {
    // This thread is the one that moves the clock, so at a gate it would wait for itself for ever;
    // it jumps to the end instead.
    if (std::this_thread::get_id() == m_clientThread) {
        m_now = std::max(m_now, readyAt);
        return;
    }
    // The gate lives on this stack and m_gates only points at it, so it must be taken out before
    // returning, still under the lock. The last notify lets Settle see that this thread has left.
    Gate gate{readyAt};
    m_gates.push_back(&gate);
    ++m_parked;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return gate.open || !m_alive || m_draining; });
    --m_parked;
    m_gates.erase(std::find(m_gates.begin(), m_gates.end(), &gate));
    m_changed.notify_all();
}

void Desktop::ParkSave(int snapshot, int64_t durationMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_alive || m_draining) {
        return;
    }
    const auto taken = m_takenAt.find(snapshot);
    // Saves follow one another: one taken at 1000 behind a save ending at 1500 starts at 1500 and,
    // lasting 300, is ready at 1800. Counting from the taking and not from m_now keeps the result
    // free of how late the worker thread got here.
    const int64_t start = std::max(taken != m_takenAt.end() ? taken->second : m_now, m_lastSaveEnd);
    const int64_t readyAt = start + durationMs;
    Park(lock, readyAt);
    m_lastSaveEnd = std::max(m_lastSaveEnd, readyAt);
}

void Desktop::ParkCopy(const CSnapshotImage* image, int64_t durationMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_alive || m_draining) {
        return;
    }
    // Copies queue behind m_lastCopyEnd alone, so a slow save doesn't delay them. An image that
    // Taken never saw counts from m_now.
    const auto known = m_images.find(image);
    const auto taken = known == m_images.end() ? m_takenAt.end() : m_takenAt.find(known->second);
    const int64_t start = std::max(taken != m_takenAt.end() ? taken->second : m_now, m_lastCopyEnd);
    const int64_t readyAt = start + durationMs;
    Park(lock, readyAt);
    m_lastCopyEnd = std::max(m_lastCopyEnd, readyAt);
}

// The program's other threads stand still: each at its gate, or with
// nothing to do.
bool Desktop::Settled() const {
    // At most one save and one copy count as busy, however many are queued, and each needs a
    // closed gate: with both busy and one gate closed, 1 < 2 and nothing has settled. An opened
    // gate doesn't count, as its thread is about to run on. Both callbacks run with m_mutex held,
    // so they mustn't call a desktop method that locks it; an unset one counts as idle.
    const bool saves = !savesInHand || savesInHand() == 0;
    const bool copies = !copiesBusy || !copiesBusy();
    size_t waiting = 0;
    for (const Gate* gate : m_gates) {
        waiting += gate->open ? 0 : 1;
    }
    const size_t busy = (saves ? 0 : 1) + (copies ? 0 : 1);
    return waiting >= busy;
}

void Desktop::Settle(std::unique_lock<std::mutex>& lock) {
    // A save or a copy that ends tells no one: looked at again and again.
    while (!Settled()) {
        // The wait also gives up the lock, without which a worker could never enter Park.
        m_changed.wait_for(lock, std::chrono::milliseconds(1));
    }
}

// The earliest due time, which after a Hold may lie before m_now. A negative m_endAt means that no
// session end is pending. m_exitAt bounds the result, so a value equal to it means that nothing
// earlier is left.
int64_t Desktop::NextEvent() const {
    int64_t next = m_nextPoll;
    if (m_nextPress < m_case.presses.size()) {
        next = std::min(next, m_case.presses[m_nextPress]);
    }
    for (const Gate* gate : m_gates) {
        if (!gate->open) {
            next = std::min(next, gate->readyAt);
        }
    }
    if (m_endAt >= 0) {
        next = std::min(next, m_endAsked ? m_endAt + m_case.endAllowsMs : m_endAt);
    }
    return std::min(next, m_exitAt);
}

void Desktop::Press(int n) {
    const std::vector<uint8_t> raw = RawOf(n);
    {
        std::ofstream file(RawPath(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(raw.data()),
                   static_cast<std::streamsize>(raw.size()));
    }
    // A write time of its own: the size is each snapshot's.
    std::filesystem::last_write_time(
        RawPath(), std::filesystem::file_time_type(std::chrono::seconds(1000000 + n)));
    m_rawSnapshot = n;
    m_pressed = std::max(m_pressed, n);
    // Goes to the fake directly and not through the Registry seam, so it meets no fault and uses
    // up no numbered call, but has to report the change itself.
    m_registry.SetDwordValue(camera::kCameraKey, camera::kSnapShotStatus,
                             camera::kStatusNewSnapshot);
    Changed(camera::kCameraKey);
}

// The viewer's poll: a new snapshot goes to the registered client, or the
// viewer shows it; a camera gone clears the registration.
void Desktop::Poll() {
    const uint32_t status = DwordOf(m_registry, camera::kCameraKey, camera::kSnapShotStatus);
    if (status == camera::kStatusNewSnapshot) {
        if (DwordOf(m_registry, kClientKey, camera::kSnapshotCustomClient) == 1) {
            // The client has to answer this 1 with a 0. The hand-over is stamped with the poll's
            // due time, not m_now, so a client held past the poll has that delay counted in its
            // answer.
            m_registry.SetDwordValue(kClientKey, camera::kSnapshotStatus, 1);
            m_handOvers.push_back({m_rawSnapshot, m_nextPoll, std::nullopt});
            Changed(kClientKey);
        } else {
            m_shown.insert(m_rawSnapshot);
        }
        m_registry.SetDwordValue(camera::kCameraKey, camera::kSnapShotStatus,
                                 camera::kStatusHandedOn);
        Changed(camera::kCameraKey);
    }
    // Steps from the due time, so overdue polls are made up one by one and stay on the 400 ms
    // grid.
    m_nextPoll += kPollMs;
}

void Desktop::RunEventsAt(int64_t at, std::unique_lock<std::mutex>& lock) {
    // Work that ends at this moment runs on first, so a save due at 800 comes before a press at
    // 800 overwrites the raw file. The press in turn comes before the poll, so a poll at 800
    // already finds it.
    for (Gate* gate : m_gates) {
        if (!gate->open && gate->readyAt <= at) {
            gate->open = true;
        }
    }
    m_changed.notify_all();
    Settle(lock);
    if (m_nextPress < m_case.presses.size() && m_case.presses[m_nextPress] <= at) {
        // The index moves on before the call, which makes snapshot numbers start at 1. One press
        // runs per call; another that is already due comes up in a later pass.
        Press(static_cast<int>(++m_nextPress));
    }
    if (m_nextPoll <= at) {
        Poll();
    }
    if (m_endAt >= 0 && !m_endAsked && m_endAt <= at) {
        m_endAsked = true;
        // The callback runs program code that can enter the desktop again, so the lock must be
        // free or this thread would block on itself.
        lock.unlock();
        sessionEnding();
        lock.lock();
    } else if (m_endAt >= 0 && m_endAsked && m_endAt + m_case.endAllowsMs <= at) {
        // The saves have had the time Windows allows; the process ends.
        lock.unlock();
        // Alive() still holds during this call, so what the program logs or writes in its last
        // moment counts; only afterwards do the seams cut it off. Clearing m_endAt keeps the end
        // from coming again after Restart.
        sessionEnds();
        lock.lock();
        m_alive = false;
        m_killed = true;
        m_endAt = -1;
        m_changed.notify_all();
    }
}

// Events whose time passed while the client was held come first, in their
// order; the exit only once nothing earlier is left.
ClientSignals::Wake Desktop::RunUntilWoken(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_clientThread = std::this_thread::get_id();
    Settle(lock);
    // From 1000 with a timeout of 250, a poll due at 1200 still runs. If it changes nothing
    // watched and the next event is at 1600, past the deadline of 1250, the clock goes to 1250 and
    // the wake is a timeout.
    const int64_t deadline = m_now + timeoutMs;
    for (;;) {
        const int64_t next = NextEvent();
        if (!m_alive || (next >= m_exitAt && m_now >= m_exitAt)) {
            // A normal exit drains, which lets parked threads go on and finish their work. A
            // killed process doesn't drain; its parked threads leave because m_alive is false.
            m_draining = m_alive;
            m_endedAt.push_back(m_now);
            m_changed.notify_all();
            return ClientSignals::Wake::exit;
        }
        bool change = m_wokenUp;
        m_wokenUp = false;
        // Changes are matched only here, against the watches armed by now, and are dropped
        // afterwards whether or not one fired.
        for (const std::string& key : m_changedKeys) {
            for (auto watch = m_watched.begin(); watch != m_watched.end();) {
                if (key == watch->first || (watch->second && Within(key, watch->first))) {
                    change = true;
                    watch = m_watched.erase(watch);  // fired: armed again only when asked
                } else {
                    ++watch;
                }
            }
        }
        m_changedKeys.clear();
        if (change) {
            return ClientSignals::Wake::change;
        }
        if (next > std::max(deadline, m_now)) {
            m_now = std::max(deadline, m_now);
            return ClientSignals::Wake::timeout;
        }
        m_now = std::max(m_now, next);
        // Gets the event's due time and not the clock, so that after a hold the overdue events
        // still run in their order instead of all at once.
        RunEventsAt(next, lock);
    }
}

std::vector<Desktop::HandOver> Desktop::HandOvers() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_handOvers;
}

std::vector<int64_t> Desktop::EndedAt() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_endedAt;
}

std::set<int> Desktop::Shown() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_shown;
}

// The seams.

long Registry::OpenKeyEx(const char* path, uint32_t access, OsHandle& key) {
    if (const std::optional<Fault> fault = m_desktop.FaultOf(Point::kRegistryOpen)) {
        if (fault->kind == Fault::Kind::kHold) {
            m_desktop.Hold(fault->holdMs);
        } else {
            key = nullptr;
            return fault->kind == Fault::Kind::kFail ? win32::kErrorAccessDenied
                                                     : win32::kErrorFileNotFound;
        }
    }
    const long result = m_desktop.Registry().OpenKeyEx(path, access, key);
    // WatchKey and SetDword get only the handle, so the path is kept here. The other ways to open
    // or create a key record none, and meet no fault.
    if (result == 0) {
        m_paths[key] = path;
    }
    return result;
}

long Registry::OpenKey(const char* path, OsHandle& key) {
    return m_desktop.Registry().OpenKey(path, key);
}

OsHandle Registry::CreateKey(const char* path) {
    return m_desktop.Registry().CreateKey(path);
}

long Registry::CreateKeyEx(const char* path, uint32_t access, void* descriptor, OsHandle& key) {
    return m_desktop.Registry().CreateKeyEx(path, access, descriptor, key);
}

long Registry::QueryValue(OsHandle key, const char* name, void* data, uint32_t& size) {
    const std::optional<Fault> fault = m_desktop.FaultOf(Point::kRegistryRead);
    if (fault && fault->kind == Fault::Kind::kFail) {
        return win32::kErrorAccessDenied;
    }
    if (fault && fault->kind == Fault::Kind::kHold) {
        m_desktop.Hold(fault->holdMs);
    }
    const long result = m_desktop.Registry().QueryValue(key, name, data, size);
    // Only a successful read of four bytes turns into 7; size queries without a buffer and values
    // of other lengths come through unchanged.
    if (fault && fault->kind == Fault::Kind::kOdd && result == 0 && data != nullptr &&
        size == sizeof(uint32_t)) {
        const uint32_t odd = 7;
        std::memcpy(data, &odd, sizeof odd);
    }
    return result;
}

long Registry::NotifyValueChange(OsHandle key, OsHandle event) {
    return m_desktop.Registry().NotifyValueChange(key, event);
}

// A process Windows has ended writes nothing. An answer counts as given
// when the client writes it, whether or not Windows takes the write: the
// driver doesn't wait for it, and the viewer hands the next one over all
// the same.
void Registry::SetDword(OsHandle key, const char* name, uint32_t value) {
    if (!m_desktop.Alive()) {
        return;
    }
    const std::optional<Fault> fault = m_desktop.FaultOf(Point::kRegistryWrite);
    if (fault && fault->kind == Fault::Kind::kHold) {
        m_desktop.Hold(fault->holdMs);
    }
    // Only a hold lets the write through. The other kinds drop it, and the caller can't learn of
    // it here, as SetDword returns nothing.
    const bool refused = fault && fault->kind != Fault::Kind::kHold;
    if (!refused) {
        m_desktop.Registry().SetDword(key, name, value);
    }
    m_desktop.ClientWrote(PathOf(key), name, value, !refused);
}

void Registry::CloseKey(OsHandle key) {
    // Forgotten so that a handle value used again can't answer with the old key's path.
    m_paths.erase(key);
    m_desktop.Registry().CloseKey(key);
}

std::string Registry::PathOf(OsHandle key) const {
    const auto it = m_paths.find(key);
    return it == m_paths.end() ? std::string() : it->second;
}

bool Signals::WatchKey(OsHandle key, bool subtree) {
    m_desktop.Watch(m_registry.PathOf(key), subtree);
    return true;
}

bool Signals::SignalViewer() {
    // A hold isn't acted on here: it counts as a call, and the raw file is shown as usual.
    const std::optional<Fault> fault = m_desktop.FaultOf(Point::kViewer);
    if (fault && fault->kind != Fault::Kind::kHold) {
        return false;  // no viewer runs
    }
    if (!m_desktop.Alive()) {
        return false;
    }
    return m_desktop.ShowRawFile();
}

// The real saver works in the case's folder with the desktop's clock. Its free space is fixed at
// 10 GiB, so the host's disk has no say; uint64_t keeps the shift from overflowing an int. BMP
// output lets FilesOfEachSnapshot read the number back from plain pixels.
Saver::Saver(Desktop& desktop)
    : m_desktop(desktop),
      m_real(
          desktop.RawPath(), desktop.Folder(), ImageFileFormat::bmp,
          [&desktop] { return desktop.LocalNow(); },
          [](const std::string&) { return std::optional<uint64_t>(uint64_t{10} << 30); }) {}

// A failing or odd take returns without calling read and without a snapshot; a held one spends its
// time and then takes as normal.
TakeResult Saver::Take(const std::function<void()>& read) {
    if (const std::optional<Fault> fault = m_desktop.FaultOf(Point::kTake)) {
        switch (fault->kind) {
            case Fault::Kind::kFail:
                return {{SaveOutcome::failed,
                         m_desktop.RawPath() +
                             ": The process cannot access the file because it is being used by "
                             "another process (system error 32)"},
                        nullptr};
            case Fault::Kind::kOdd:
                return {{SaveOutcome::refused,
                         m_desktop.RawPath() + ": the file ends inside its header"},
                        nullptr};
            case Fault::Kind::kHold:
                m_desktop.Hold(fault->holdMs);
                break;
        }
    }
    TakeResult taken = m_real.Take(read);
    if (taken.snapshot) {
        // The number comes from the pixels and not from the last press, so a picture read late is
        // booked as the snapshot it really shows.
        m_desktop.Taken(*taken.snapshot->image,
                        Desktop::SnapshotOf(taken.snapshot->image->Pixels()));
    }
    return taken;
}

SaveOutcome Saver::Save(const TakenSnapshot& snapshot) {
    // Fetched before the wait, so saves are numbered by their start. The time passes before the
    // outcome is chosen, so a failing save takes as long as a good one, and a save released by the
    // process's end returns before it touches the folder.
    const std::optional<Fault> fault = m_desktop.FaultOf(Point::kSave);
    const int64_t lasts =
        fault && fault->kind == Fault::Kind::kHold ? fault->holdMs : m_desktop.Case().saveMs;
    m_desktop.ParkSave(Desktop::SnapshotOf(snapshot.image->Pixels()), lasts);
    if (!m_desktop.Alive()) {
        return {SaveOutcome::failed, "cut off: the process was ended"};
    }
    if (fault && fault->kind == Fault::Kind::kFail) {
        return {SaveOutcome::failed,
                m_desktop.Folder() + ": There is not enough space on the disk (system error 112)"};
    }
    if (fault && fault->kind == Fault::Kind::kOdd) {
        return {SaveOutcome::lowSpace, "only 12 MB are free for " + m_desktop.Folder() +
                                           ", below the 1 GB kept for the owner"};
    }
    return m_real.Save(snapshot);
}

bool Saver::StillInRawFile(const TakenSnapshot& snapshot) const {
    return m_real.StillInRawFile(snapshot);
}

void Saver::MarkInHand(const std::vector<FileStamp>& stamps) {
    if (m_desktop.Alive()) {
        m_real.MarkInHand(stamps);
    }
}

// A failure may hold first: an owner that doesn't answer costs the copy the
// second Win32Clipboard waits for its answer.
std::string Clipboard::Put(const CSnapshotImage& image) {
    const std::optional<Fault> fault = m_desktop.FaultOf(Point::kClipboard);
    // Here holdMs counts for a fault of whatever kind, and 0 means the case's usual duration.
    const int64_t lasts = fault && fault->holdMs > 0 ? fault->holdMs : m_desktop.Case().clipboardMs;
    m_desktop.ParkCopy(&image, lasts);
    if (fault && fault->kind != Fault::Kind::kHold) {
        return "the program that holds the clipboard (process 99) doesn't answer; its copy stays "
               "there";
    }
    return {};
}

void Log::Line(const std::string& text) {
    // Lines from after the process's end are dropped, so they can't excuse a missing snapshot in
    // LoggedLosses.
    if (m_desktop.Alive()) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(text);
    }
}

std::vector<std::string> Log::Lines() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

namespace {

// The snapshots the folder's pictures show, one entry a file.
std::map<int, int> FilesOfEachSnapshot(const std::string& folder,
                                       std::vector<std::string>& broken) {
    std::map<int, int> files;
    // With an error code the iterator doesn't throw, and a missing folder simply gives no files.
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(folder, missing)) {
        const std::string name = entry.path().filename().string();
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".bmp") != 0) {
            broken.push_back("the folder holds " + name + ", which is no whole picture");
            continue;
        }
        std::ifstream file(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
        // The 54 bytes are a BMP's 14-byte file header and 40-byte info header. Asking for the
        // exact size catches a file cut off in writing before its first pixel is trusted for the
        // number.
        if (bytes.size() != 54 + kHeight * RowStride(kWidth)) {
            broken.push_back(name + " is not a whole picture");
            continue;
        }
        ++files[Desktop::SnapshotOf(bytes.data() + 54)];
    }
    return files;
}

// How many snapshots the log says were lost or not saved, each with its
// reason.
int LoggedLosses(const std::vector<std::string>& lines) {
    int losses = 0;
    for (const std::string& line : lines) {
        const size_t lost = line.find(" lost");
        if (lost != std::string::npos) {
            // In "now 12 lost" the match is at 6 and the last non-digit before it at 3, so the
            // count is the two characters from 4, "12". Without digits the count is empty and the
            // line stands for one loss. If the digits open the line, npos + 1 wraps to 0 and the
            // sum still holds.
            const size_t digits = line.find_last_not_of("0123456789", lost - 1);
            const std::string count = line.substr(digits + 1, lost - digits - 1);
            losses += count.empty() ? 1 : std::stoi(count);
        } else if (line.find("was not saved") != std::string::npos ||
                   line.find("would refuse it too") != std::string::npos ||
                   line.find("can't be saved") != std::string::npos) {
            ++losses;
        }
    }
    return losses;
}

}  // namespace

Verdict RunCase(const std::string& directory, const Scenario& scenario) {
    Desktop desktop(directory, scenario);
    std::vector<std::string> lines;
    for (;;) {
        // One pass is one process run. Parts are built before those that refer to them and die in
        // the reverse order, while desktop outlives them all.
        Log log(desktop);
        Registry registry(desktop);
        Signals signals(desktop, registry);
        Saver saver(desktop);
        FileSnapshotSpool spool(desktop.SpoolFolder(), log);
        SaveQueue queue(saver, &spool, [&signals] { signals.WakeUp(); });
        SessionEnd sessionEnd(queue, log);
        ClipboardCopies copies(std::make_shared<Clipboard>(desktop), log);
        Notices notices;
        AutosaveClient client(registry, desktop.System(), signals, saver, queue, log, &notices);
        client.UseClipboard(&copies);
        client.CopyEachSnapshot(scenario.copyToClipboard);
        client.ShowEachSnapshotToo(scenario.alsoShow);
        // All four callbacks must be set before client.Run: RunEventsAt calls the two session ones
        // without testing them.
        desktop.savesInHand = [&queue] { return queue.InHand(); };
        desktop.copiesBusy = [&copies] { return copies.Busy(); };
        desktop.sessionEnding = [&sessionEnd] {
            sessionEnd.Asked();
            return true;
        };
        desktop.sessionEnds = [&sessionEnd] {
            sessionEnd.Ends(true, std::chrono::milliseconds(0));
        };
        // As the program starts: what cut-off saves left, what the end of
        // the last session kept, what the last run held.
        saver.Real().RemoveLeftovers();
        // Start-up work goes through saver.Real(), past the faults and gates of Saver: no event
        // runs before client.Run, so nothing would open a gate. The kept stamps must be known
        // before TakeInterruptedSaves is asked.
        saver.Real().MarkSavesAt(desktop.MarkerPath());
        const std::vector<FileStamp> kept = SaveWhatTheLastSessionKept(spool, saver.Real(), log);
        HandInterruptedSaves(saver.Real().TakeInterruptedSaves(kept), signals, log);
        client.Run();
        // Both refer to parts that die at the end of this pass; once cleared, Settled takes them
        // as idle.
        desktop.savesInHand = nullptr;
        desktop.copiesBusy = nullptr;
        const std::vector<std::string> run = log.Lines();
        lines.insert(lines.end(), run.begin(), run.end());
        if (!desktop.Killed()) {
            break;
        }
        desktop.Restart();
    }

    Verdict verdict;
    for (int point = 0; point < static_cast<int>(Point::kCount); ++point) {
        // Totals over all runs, counted as FaultOf numbers them, so a fault placed beyond a total
        // was never reached.
        verdict.calls[static_cast<Point>(point)] = desktop.Calls(static_cast<Point>(point));
    }
    const std::map<int, int> files = FilesOfEachSnapshot(desktop.Folder(), verdict.broken);
    const std::set<int> shown = desktop.Shown();
    int unaccounted = 0;
    for (int n = 1; n <= desktop.Pressed(); ++n) {
        const auto file = files.find(n);
        const int count = file == files.end() ? 0 : file->second;
        if (count > 1) {
            verdict.broken.push_back("snapshot " + std::to_string(n) + " is in " +
                                     std::to_string(count) + " files");
        }
        unaccounted += count == 0 && shown.count(n) == 0 ? 1 : 0;
    }
    for (const auto& [n, count] : files) {
        if (n < 1 || n > desktop.Pressed()) {
            verdict.broken.push_back("a file holds snapshot " + std::to_string(n) +
                                     ", which was never pressed");
        }
    }
    // Compared by total, as LoggedLosses gives no snapshot numbers. With five pressed, three in
    // files and one only shown, one is left over and the log must own up to at least one.
    if (unaccounted > LoggedLosses(lines)) {
        verdict.broken.push_back(std::to_string(unaccounted) +
                                 " snapshot(s) ended in no file, no showing and no logged reason");
    }
    const std::vector<int64_t> ended = desktop.EndedAt();
    for (const Desktop::HandOver& handOver : desktop.HandOvers()) {
        // A hand-over the process's end came within a poll of is its next
        // run's, or none's.
        const bool cutOff = std::any_of(ended.begin(), ended.end(), [&](int64_t end) {
            return end >= handOver.at && end - handOver.at <= kPollMs;
        });
        // A hand-over at 1200 is excused by an end at 1500, as 300 <= 400, but not by one at 1700.
        // Without an excuse, an answer at 1600 is just in time.
        if (!cutOff && (!handOver.answeredAt || *handOver.answeredAt - handOver.at > kPollMs)) {
            verdict.broken.push_back(
                "the hand-over of snapshot " + std::to_string(handOver.snapshot) + " at " +
                std::to_string(handOver.at) + " ms was answered " +
                (handOver.answeredAt ? "at " + std::to_string(*handOver.answeredAt) + " ms"
                                     : std::string("never")));
        }
    }
    // The log is added only to a case already broken, since its lines go into the same list and
    // would make a good case look broken.
    if (!verdict.broken.empty()) {
        for (const std::string& line : lines) {
            verdict.broken.push_back("  log: " + line);
        }
    }
    return verdict;
}

}  // namespace sim
