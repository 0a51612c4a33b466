/*
 * Acts as the camera's custom snapshot client: saves the snapshots marked ready in the registry,
 * and signals the viewer when space is low or saving fails. Run alternates between Locate, which
 * finds the camera and client keys, and Serve, which repeats Step until the exit signal or until
 * the keys must be found again. The steps share m_bRegistered, which says whether this program
 * holds the registration and so whether it has one to withdraw.
 */
#include "AutosaveClient.h"

#include <memory>

#include "monitor/CameraDriverInterface.h"
#include "monitor/RegistryReads.h"

AutosaveClient::AutosaveClient(RegistryApi& registry, SystemApi& system, ClientSignals& signals,
                               SnapshotSaver& saver, MessageLog& log)
    : m_registry(registry), m_system(system), m_signals(signals), m_saver(saver), m_log(log) {}

void AutosaveClient::Run() {
    std::string loggedMissing;
    for (;;) {
        const Keys keys = Locate();
        if (!keys.missing.empty()) {
            // A reason that persists is logged once, not at every retry; a different one, or the
            // same one after a spell of serving, is logged again.
            if (keys.missing != loggedMissing) {
                m_log.Line("waiting: " + keys.missing + "; checking every " +
                           std::to_string(kLocateRetryMs / 1000) + " s");
                loggedMissing = keys.missing;
            }
            if (m_signals.Wait(kLocateRetryMs) == ClientSignals::Wake::exit) {
                return;
            }
            continue;
        }
        loggedMissing.clear();
        m_log.Line("serving the client key HKLM\\" + keys.clientName);
        if (!Serve(keys)) {
            return;
        }
    }
}

// Each step needs the one before: the camera key, its DriverDesc, the client key's name made from
// that, then the client key. The first to fail fills keys.missing; left empty, it tells Run that
// both keys are open.
AutosaveClient::Keys AutosaveClient::Locate() {
    OsHandle cameraKey = nullptr;
    m_registry.OpenKeyEx(camera::kCameraKey, kCameraAccess, cameraKey);
    Keys keys = {OwnKey(m_registry, cameraKey), OwnKey(m_registry, nullptr), {}, {}, {}};
    std::unique_ptr<char[]> desc;
    char name[camera::kClientKeyNameBytes] = {};
    if (!keys.camera) {
        keys.missing = std::string("no camera key HKLM\\") + camera::kCameraKey;
    } else if (!(desc = ReadText(m_registry, keys.camera.Get(), camera::kDriverDesc))) {
        keys.missing = std::string("no ") + camera::kDriverDesc + " in the camera key";
    } else if (!MakeClientKeyName(desc.get(), name)) {
        keys.missing = "the client key's name would be too long (the viewer makes no such key)";
    } else {
        keys.driverDesc = desc.get();
        keys.clientName = name;
        OsHandle clientKey = nullptr;
        const long opened = m_registry.OpenKeyEx(name, kClientAccess, clientKey);
        keys.client = OwnKey(m_registry, clientKey);
        // Tested before the null handle, so that a refusal is not reported as a key the viewer has
        // yet to create.
        if (opened == win32::kErrorAccessDenied) {
            keys.missing = "Windows refused to open the client key HKLM\\" + keys.clientName +
                           " for reading, writing and watching (error 5, access denied); an "
                           "administrator repairs the Kelvaro installation";
        } else if (!keys.client) {
            keys.missing = "no client key HKLM\\" + keys.clientName +
                           " (the viewer creates it; is it running?)";
        }
    }
    return keys;
}

// Returns true to have the keys located again, false on the exit signal.
bool AutosaveClient::Serve(const Keys& keys) {
    for (;;) {
        // Armed before the reads, so that a change after them still wakes us.
        m_signals.WatchKey(keys.client.Get());
        if (Step(keys) == StepEnd::relocate) {
            // The flag belongs to the keys being left; once reset, the first steps on the next
            // keys register or take over afresh.
            m_bRegistered = false;
            return true;
        }
        // Only the client key is watched. Changes to the camera key or the console session are
        // found by the next Step, which is why the wait is limited to kPollMs.
        if (m_signals.Wait(kPollMs) == ClientSignals::Wake::exit) {
            Unregister(keys.client.Get());
            return false;
        }
    }
}

bool AutosaveClient::AnswersInThisSession(OsHandle client) {
    if (m_system.IsActiveConsoleSession()) {
        m_passiveSession.Ends("this session is at the console again: registering");
        return true;
    }
    // Clearing the flag makes this a single write: later polls in a passive session must not wipe
    // a registration made by a program at the console.
    if (m_bRegistered) {
        m_registry.SetDword(client, camera::kSnapshotCustomClient, 0);
        m_bRegistered = false;
    }
    m_passiveSession.Holds(
        "this session is not the one at the console: not registered; the programs of the "
        "session at the console take the snapshots");
    return false;
}

// Also fills readings for Step. A handle to a deleted key stays unusable even when the key is made
// again, so that error calls for a new search; other read errors do not.
bool AutosaveClient::KeysStillServe(const Keys& keys, PollReadings& readings) {
    uint32_t size = sizeof readings.cameraStatus;
    if (m_registry.QueryValue(keys.camera.Get(), camera::kSnapShotStatus, &readings.cameraStatus,
                              size) == win32::kErrorKeyDeleted) {
        m_log.Line("the camera key was deleted (a driver update?): finding it again");
        return false;
    }
    size = sizeof readings.customClient;
    if (m_registry.QueryValue(keys.client.Get(), camera::kSnapshotCustomClient,
                              &readings.customClient, size) == win32::kErrorKeyDeleted) {
        m_log.Line("the client key HKLM\\" + keys.clientName +
                   " was deleted: registering again once the viewer has made it again");
        return false;
    }
    const std::unique_ptr<char[]> desc =
        ReadText(m_registry, keys.camera.Get(), camera::kDriverDesc);
    // A DriverDesc that can't be read counts as unchanged.
    if (desc && keys.driverDesc != desc.get()) {
        // The viewer still hands snapshots to the old key: give them back.
        Unregister(keys.client.Get());
        if (m_loggedNewDesc != desc.get()) {
            m_log.Line("the camera's DriverDesc is now \"" + PrintableText(desc.get()) +
                       "\": following it; the viewer uses the new client key from its next "
                       "start, and shows the snapshots itself until then");
            m_loggedNewDesc = desc.get();
        }
        return false;
    }
    return true;
}

// The order matters: the keys must still be alive, this session at the console and the camera
// present before anything is registered or saved.
AutosaveClient::StepEnd AutosaveClient::Step(const Keys& keys) {
    OsHandle client = keys.client.Get();
    PollReadings readings;
    if (!KeysStillServe(keys, readings)) {
        return StepEnd::relocate;
    }
    if (!AnswersInThisSession(client)) {
        return StepEnd::served;
    }
    if (readings.cameraStatus == camera::kStatusCleared) {
        // Only the flag changes here, so an exit before the camera is back writes nothing to the
        // client key.
        if (m_bRegistered) {
            m_log.Line(
                "the camera is gone (SnapShotStatus 0 or missing): the viewer clears the "
                "registration; registering again once it is back");
            m_bRegistered = false;
        }
        return StepEnd::served;
    }
    // The value was read in this same step, so a registration cleared by someone else is written
    // again even while m_bRegistered is true. A nonzero value with the flag down is adopted
    // without a write.
    if (readings.customClient == 0) {
        m_registry.SetDword(client, camera::kSnapshotCustomClient, 1);
        m_log.Line("registered as the custom snapshot client");
    } else if (!m_bRegistered) {
        m_log.Line("took over the custom client registration");
    }
    m_bRegistered = true;
    // Read after registering, so a snapshot already marked ready is handled in the same step.
    if (ReadDword(m_registry, client, camera::kSnapshotStatus) == camera::kClientSnapshotReady) {
        HandleSnapshot(client);
    }
    return StepEnd::served;
}

void AutosaveClient::HandleSnapshot(OsHandle client) {
    const SaveOutcome outcome = m_saver.SaveSnapshot();
    // Conditions that are over are ended before the switch reports the new outcome.
    if (outcome.kind != SaveOutcome::lowSpace) {
        m_lowSpace.Ends("enough free space again: saving the snapshots");
    }
    if (outcome.kind != SaveOutcome::unchanged) {
        m_unchangedRaw.Ends("the driver wrote a new raw file: saving again");
    }
    switch (outcome.kind) {
        case SaveOutcome::saved:
            m_log.Line("saved " + outcome.detail);
            break;
        case SaveOutcome::unchanged:
            m_unchangedRaw.Holds("not saved again: " + outcome.detail +
                                 " (the status was set without a new snapshot)");
            break;
        case SaveOutcome::lowSpace:
            m_lowSpace.Holds("not saving: " + outcome.detail +
                             "; the viewer shows the snapshots meanwhile");
            m_signals.SignalViewer();
            break;
        case SaveOutcome::refused:
            m_log.Line("snapshot not saved: " + outcome.detail +
                       " (the viewer would refuse it too)");
            break;
        case SaveOutcome::failed:
            if (m_signals.SignalViewer()) {
                m_log.Line("could not save the snapshot: " + outcome.detail +
                           "; handed to the viewer instead");
            } else {
                m_log.Line("could not save the snapshot: " + outcome.detail +
                           "; the viewer is not running either: the snapshot was not saved");
            }
            break;
    }
    // Cleared for every outcome, refused and failed too: left at ready, the next Step would try
    // the same snapshot again. It follows the switch, so the viewer is signalled first.
    m_registry.SetDword(client, camera::kSnapshotStatus, 0);
}

// With the flag down the registration may be another program's and is left alone. The flag is not
// reset here: Serve does that before a new search, and on exit no step follows.
void AutosaveClient::Unregister(OsHandle client) {
    if (!m_bRegistered) {
        return;
    }
    m_registry.SetDword(client, camera::kSnapshotCustomClient, 0);
    m_log.Line("unregistered: the viewer takes the snapshots again");
}
