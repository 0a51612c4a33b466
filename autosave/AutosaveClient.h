#pragma once

// The auto-save client: while it runs it is the camera's registered custom
// snapshot client, and it saves every snapshot the viewer's monitor hands
// it.
//
// It finds the client key as the viewer names it (the prefix and the
// camera's DriverDesc), never creating it: the viewer does, with the access
// list that lets standard users write it. It registers (client
// SnapshotCustomClient := 1) only while the camera's SnapShotStatus is
// present and not 0, since the monitor clears the registration on every poll
// that reads 0 or nothing. Each time the client's SnapshotStatus is 1 it
// reads the raw file into memory and sets SnapshotStatus back to 0 at once,
// whatever the read gave, so that the next snapshot comes through while the
// picture is saved in the background. A save that fails hands the snapshot
// to the viewer instead, while the raw file still holds it. When too many
// pictures wait to be saved it unregisters until they are, and the viewer
// shows the snapshots meanwhile. Ending unregisters it, then saves what
// waits.
//
// Only the session at the physical console answers the camera: in any
// other session the client stays unregistered, and it unregisters when its
// session is switched away from the console.

#include <atomic>
#include <cstdint>
#include <string>

#include "ClientSignals.h"
#include "RawSnapshotSaver.h"
#include "SaveNotices.h"
#include "SaveQueue.h"
#include "SnapshotClipboard.h"
#include "monitor/CameraDriverInterface.h"
#include "monitor/MonitorHandles.h"
#include "program/LoggedCondition.h"
#include "program/MessageLog.h"

class AutosaveClient {
public:
    // Checking again for a missing camera or client key.
    static constexpr uint32_t kLocateRetryMs = 2000;
    // The timed poll beside the change notification.
    static constexpr uint32_t kPollMs = 250;
    // Pictures that may wait to be saved before the client unregisters.
    static constexpr size_t kMostInHand = 8;

    // The camera key is only read; the client key is read, written and
    // watched.
    static constexpr uint32_t kCameraAccess = camera::kKeyQueryValue;
    static constexpr uint32_t kClientAccess = camera::kClientKeyAccess | camera::kKeyNotify;

    // `notices`, when given, is told of every save and every failed one.
    AutosaveClient(RegistryApi& registry, SystemApi& system, ClientSignals& signals,
                   SnapshotSaver& saver, SaveQueue& queue, MessageLog& log,
                   SaveNotices* notices = nullptr);

    // Serves until the exit request comes, then unregisters and saves what
    // waits.
    void Run();

    // With `alsoShow`, the viewer is asked to show each snapshot as soon as
    // it is taken, while the save follows in the background; a save that
    // fails then leaves it at that. Any thread.
    void ShowEachSnapshotToo(bool alsoShow) { m_alsoShow = alsoShow; }
    // With `copy`, each snapshot taken goes to `clipboard` too (set before
    // Run), whether or not it is saved. Any thread.
    void UseClipboard(SnapshotClipboard* clipboard) { m_clipboard = clipboard; }
    void CopyEachSnapshot(bool copy) { m_copy = copy; }

private:
    struct Keys {
        UniqueRegistryKey camera;
        UniqueRegistryKey client;
        std::string clientName;
        std::string driverDesc;
        std::string missing;  // what is missing, when a key is
    };

    void ServeUntilExit();
    Keys Locate();
    // Serves the keys until the exit request (false) or until they must be
    // found again (true).
    bool Serve(const Keys& keys);
    enum class StepEnd { served, relocate };
    StepEnd Step(const Keys& keys);
    // The values a poll acts on, read once; a missing one reads 0.
    struct PollReadings {
        uint32_t cameraStatus = 0;
        uint32_t customClient = 0;
    };
    // Whether the keys in hand are still the ones to serve: a driver
    // reinstall deletes and writes the camera key again, the viewer makes a
    // deleted client key again, and a new DriverDesc names another one.
    // Fills `readings` on the way.
    bool KeysStillServe(const Keys& keys, PollReadings& readings);
    void HandleSnapshot(OsHandle client);
    void Register(OsHandle client, const PollReadings& readings);
    void CopyToClipboard(const TakenSnapshot& snapshot);
    void HandleTakeOutcome(const SaveOutcome& outcome);
    // Gives the registration back while too many pictures wait; true while
    // it does.
    bool HoldsBackForSaves(OsHandle client);
    void ReportSaves();
    bool HandToViewer(const std::string& why);
    void NoticeNotSaved(const std::string& why, bool viewerShowsIt);
    void Unregister(OsHandle client);

    // True while this session is the one at the console; unregisters and
    // logs when it is switched away.
    bool AnswersInThisSession(OsHandle client);

    RegistryApi& m_registry;
    SystemApi& m_system;
    ClientSignals& m_signals;
    SnapshotSaver& m_saver;
    SaveQueue& m_queue;
    MessageLog& m_log;
    SaveNotices* const m_notices;
    bool m_bRegistered = false;
    std::atomic<bool> m_alsoShow{false};
    SnapshotClipboard* m_clipboard = nullptr;
    std::atomic<bool> m_copy{false};
    LoggedCondition m_passiveSession{m_log};
    LoggedCondition m_unchangedRaw{m_log};
    LoggedCondition m_lowSpace{m_log};
    LoggedCondition m_savesBehind{m_log};
    std::string m_loggedNewDesc;
};
