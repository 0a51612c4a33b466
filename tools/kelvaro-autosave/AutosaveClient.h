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
// saves the raw file; a save that fails hands the snapshot to the viewer
// instead; and whatever happened, it sets SnapshotStatus back to 0 so that
// the next snapshot comes through. Ending unregisters it.
//
// Only the session at the physical console answers the camera: in any
// other session the client stays unregistered, and it unregisters when its
// session is switched away from the console.

#include <cstdint>
#include <string>

#include "ClientSignals.h"
#include "RawSnapshotSaver.h"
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

    // The camera key is only read; the client key is read, written and
    // watched.
    static constexpr uint32_t kCameraAccess = camera::kKeyQueryValue;
    static constexpr uint32_t kClientAccess = camera::kClientKeyAccess | camera::kKeyNotify;

    AutosaveClient(RegistryApi& registry, SystemApi& system, ClientSignals& signals,
                   SnapshotSaver& saver, MessageLog& log);

    // Serves until the exit request comes, then unregisters.
    void Run();

private:
    struct Keys {
        UniqueRegistryKey camera;
        UniqueRegistryKey client;
        std::string clientName;
        std::string driverDesc;
        std::string missing;  // what is missing, when a key is
    };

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
    void Unregister(OsHandle client);

    // True while this session is the one at the console; unregisters and
    // logs when it is switched away.
    bool AnswersInThisSession(OsHandle client);

    RegistryApi& m_registry;
    SystemApi& m_system;
    ClientSignals& m_signals;
    SnapshotSaver& m_saver;
    MessageLog& m_log;
    bool m_bRegistered = false;
    LoggedCondition m_passiveSession{m_log};
    LoggedCondition m_unchangedRaw{m_log};
    LoggedCondition m_lowSpace{m_log};
    std::string m_loggedNewDesc;
};
