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
//
// It sleeps while nothing happens: changes of the client key and the camera
// key wake it (so do a save that ended and a change of session, through
// ClientSignals::WakeUp), and a slow poll only stands behind them in case a
// change is missed. While the keys are missing it watches the camera
// maker's key for them. What takes time beside the answer (the save, the
// copy to the clipboard) runs on threads of its own, after the snapshot is
// queued.

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "ClientSignals.h"
#include "ClipboardCopies.h"
#include "RawSnapshotSaver.h"
#include "SaveNotices.h"
#include "SaveQueue.h"
#include "monitor/CameraDriverInterface.h"
#include "monitor/MonitorHandles.h"
#include "program/LoggedCondition.h"
#include "program/MessageLog.h"

class AutosaveClient {
public:
    // Checking again for a missing camera or client key, where the camera
    // maker's key can't be watched.
    static constexpr uint32_t kLocateRetryMs = 2000;
    // The timed poll where a key can't be watched.
    static constexpr uint32_t kPollMs = 250;
    // The safety poll behind the change notifications: a change they miss
    // is found within it.
    static constexpr uint32_t kSafetyPollMs = 10000;
    // Pictures that may wait to be saved before the client unregisters.
    static constexpr size_t kMostInHand = 8;

    // The camera key is read and watched; the client key is read, written
    // and watched.
    static constexpr uint32_t kCameraAccess = camera::kCameraWatchAccess;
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
    // With `copy`, each snapshot taken goes to `copies` too (set before
    // Run), whether or not it is saved. Any thread.
    void UseClipboard(ClipboardCopies* copies) { m_clipboard = copies; }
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
    // The camera maker's key, to be watched for the keys below it.
    UniqueRegistryKey OpenVendorKey();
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
        bool unread = false;  // the camera's status couldn't be read
    };
    // A value of the handshake, 0 when it is missing or can't be read; the
    // read's error code. A read that fails, or a value none of `known`,
    // makes the next wait the short poll's: a change may have been missed.
    long ReadHandshakeValue(OsHandle key, const char* name, std::initializer_list<uint32_t> known,
                            uint32_t& value);
    // Whether the keys in hand are still the ones to serve: a driver
    // reinstall deletes and writes the camera key again, the viewer makes a
    // deleted client key again, and a new DriverDesc names another one.
    // Fills `readings` on the way.
    bool KeysStillServe(const Keys& keys, PollReadings& readings);
    // `camera` is the DriverDesc that named the client key.
    void HandleSnapshot(OsHandle client, const std::string& camera);
    void Register(OsHandle client, const PollReadings& readings);
    void CopyToClipboard(std::shared_ptr<const CSnapshotImage> image);
    // Waits for the next change; the poll's length is the safety poll's
    // while every key is watched.
    ClientSignals::Wake WaitForChange(bool watched, uint32_t pollMs);
    // Whether the viewer is served (registered) or not, for the owner.
    void TellKeeping(bool keeping);
    void HandleTakeOutcome(const SaveOutcome& outcome);
    // Gives the registration back while too many pictures wait; true while
    // it does.
    bool HoldsBackForSaves(OsHandle client);
    void ReportSaves();
    void ReportFailedSave(const SaveQueue::Finished& done);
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
    bool m_lookAgainSoon = false;
    std::atomic<bool> m_alsoShow{false};
    ClipboardCopies* m_clipboard = nullptr;
    std::optional<bool> m_toldKeeping;
    std::atomic<bool> m_copy{false};
    LoggedCondition m_passiveSession{m_log};
    LoggedCondition m_unchangedRaw{m_log};
    LoggedCondition m_lowSpace{m_log};
    LoggedCondition m_savesBehind{m_log};
    std::string m_loggedNewDesc;
};
