#include "AutosaveClient.h"

#include <cstdio>
#include <memory>

#include "monitor/CameraDriverInterface.h"
#include "monitor/RegistryReads.h"
#include "program/MessageLog.h"

namespace {

// "YYYY-MM-DD HH:MM:SS"
std::string TimeText(const LocalTime& time) {
    char text[32] = {};
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return text;
}

}  // namespace

AutosaveClient::AutosaveClient(RegistryApi& registry, SystemApi& system, ClientSignals& signals,
                               SnapshotSaver& saver, SaveQueue& queue, MessageLog& log,
                               SaveNotices* notices)
    : m_registry(registry),
      m_system(system),
      m_signals(signals),
      m_saver(saver),
      m_queue(queue),
      m_log(log),
      m_notices(notices) {}

void AutosaveClient::Run() {
    ServeUntilExit();
    if (const size_t waiting = m_queue.InHand()) {
        m_log.Line("saving the " + std::to_string(waiting) +
                   " snapshot(s) still waiting before it ends");
    }
    m_queue.WaitUntilSaved();
    ReportSaves();
}

void AutosaveClient::ServeUntilExit() {
    std::string loggedMissing;
    for (;;) {
        const Keys keys = Locate();
        if (!keys.missing.empty()) {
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

AutosaveClient::Keys AutosaveClient::Locate() {
    OsHandle cameraKey = nullptr;
    m_registry.OpenKeyEx(camera::kCameraKey, kCameraAccess, cameraKey);
    Keys keys = {OwnKey(m_registry, cameraKey), OwnKey(m_registry, nullptr), {}, {}, {}};
    std::unique_ptr<char[]> desc;
    char name[camera::kClientKeyNameBytes] = {};
    if (!keys.camera) {
        keys.missing = std::string("no camera key HKLM\\") + camera::kCameraKey +
                       " (the camera's driver makes it: is the driver installed?)";
    } else if (!(desc = ReadText(m_registry, keys.camera.Get(), camera::kDriverDesc))) {
        keys.missing = std::string("no ") + camera::kDriverDesc +
                       " in the camera key (the driver writes it when the camera is first "
                       "plugged in)";
    } else if (!DriverDescNamesOneKey(desc.get())) {
        keys.missing = std::string(camera::kDriverDesc) + " \"" + PrintableText(desc.get()) +
                       "\" contains a backslash, which would name a key outside the camera "
                       "maker's: no client key is served (the viewer refuses it too)";
    } else if (!MakeClientKeyName(desc.get(), name)) {
        keys.missing = "the client key's name would be too long (the viewer makes no such key)";
    } else {
        keys.driverDesc = desc.get();
        keys.clientName = name;
        OsHandle clientKey = nullptr;
        const long opened = m_registry.OpenKeyEx(name, kClientAccess, clientKey);
        keys.client = OwnKey(m_registry, clientKey);
        if (opened == win32::kErrorAccessDenied) {
            keys.missing = "Windows refused to open the client key HKLM\\" + keys.clientName +
                           " for reading, writing and watching (error 5, access denied); an "
                           "administrator repairs the Kelvaro installation";
        } else if (!keys.client) {
            keys.missing = "no client key HKLM\\" + keys.clientName +
                           " (a running viewer makes it within a poll of reading the camera's "
                           "DriverDesc: is Kelvaro running?)";
        }
    }
    return keys;
}

bool AutosaveClient::Serve(const Keys& keys) {
    for (;;) {
        // Armed before the reads, so that a change after them still wakes us.
        m_signals.WatchKey(keys.client.Get());
        if (Step(keys) == StepEnd::relocate) {
            m_bRegistered = false;
            return true;
        }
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
    if (m_bRegistered) {
        m_registry.SetDword(client, camera::kSnapshotCustomClient, 0);
        m_bRegistered = false;
    }
    m_passiveSession.Holds(
        "this session is not the one at the console: not registered; the programs of the "
        "session at the console take the snapshots");
    return false;
}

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

AutosaveClient::StepEnd AutosaveClient::Step(const Keys& keys) {
    ReportSaves();
    OsHandle client = keys.client.Get();
    PollReadings readings;
    if (!KeysStillServe(keys, readings)) {
        return StepEnd::relocate;
    }
    if (!AnswersInThisSession(client)) {
        return StepEnd::served;
    }
    if (readings.cameraStatus == camera::kStatusCleared) {
        if (m_bRegistered) {
            m_log.Line(
                "the camera is gone (SnapShotStatus 0 or missing): the viewer clears the "
                "registration; registering again once it is back");
            m_bRegistered = false;
        }
        return StepEnd::served;
    }
    if (!HoldsBackForSaves(client)) {
        Register(client, readings);
    }
    // Even held back: the viewer may have handed one over just before it saw
    // the registration go, and a snapshot handed over is never dropped.
    if (ReadDword(m_registry, client, camera::kSnapshotStatus) == camera::kClientSnapshotReady) {
        HandleSnapshot(client);
        HoldsBackForSaves(client);
    }
    return StepEnd::served;
}

void AutosaveClient::Register(OsHandle client, const PollReadings& readings) {
    if (readings.customClient == 0) {
        m_registry.SetDword(client, camera::kSnapshotCustomClient, 1);
        m_log.Line("registered as the custom snapshot client");
    } else if (!m_bRegistered) {
        m_log.Line("took over the custom client registration");
    }
    m_bRegistered = true;
}

bool AutosaveClient::HoldsBackForSaves(OsHandle client) {
    const size_t inHand = m_queue.InHand();
    if (m_savesBehind.Holding() ? inHand == 0 : inHand < kMostInHand) {
        m_savesBehind.Ends("the waiting snapshots are saved: registering again");
        return false;
    }
    if (m_bRegistered) {
        m_registry.SetDword(client, camera::kSnapshotCustomClient, 0);
        m_bRegistered = false;
    }
    m_savesBehind.Holds(std::to_string(kMostInHand) +
                        " snapshots wait to be saved: unregistered until they are; the viewer "
                        "shows the snapshots meanwhile");
    return true;
}

// The status goes back to 0 as soon as the raw file is read and while it is
// still held: a later 1 can only be a later snapshot's.
void AutosaveClient::HandleSnapshot(OsHandle client) {
    bool answered = false;
    const auto answer = [&] {
        m_registry.SetDword(client, camera::kSnapshotStatus, 0);
        answered = true;
    };
    TakeResult taken = m_saver.Take(answer);
    if (!answered) {
        answer();
    }
    if (taken.snapshot) {
        // Now, not after the save: by then the raw file may hold a newer
        // picture.
        taken.snapshot->shownByViewer = m_alsoShow && m_signals.SignalViewer();
        CopyToClipboard(*taken.snapshot);
        m_queue.Push(std::move(taken.snapshot));
    }
    HandleTakeOutcome(taken.outcome);
}

void AutosaveClient::CopyToClipboard(const TakenSnapshot& snapshot) {
    if (!m_copy || m_clipboard == nullptr || snapshot.image == nullptr) {
        return;
    }
    if (const std::string why = m_clipboard->Put(*snapshot.image); !why.empty()) {
        m_log.Line("snapshot not copied to the clipboard: " + why);
    }
}

void AutosaveClient::HandleTakeOutcome(const SaveOutcome& outcome) {
    if (outcome.kind != SaveOutcome::lowSpace) {
        m_lowSpace.Ends("enough free space again: saving the snapshots");
    }
    if (outcome.kind != SaveOutcome::unchanged) {
        m_unchangedRaw.Ends("the driver wrote a new raw file: saving again");
    }
    switch (outcome.kind) {
        case SaveOutcome::taken:
        case SaveOutcome::saved:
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
            NoticeNotSaved(outcome.detail, HandToViewer("snapshot not taken: " + outcome.detail));
            break;
    }
}

bool AutosaveClient::HandToViewer(const std::string& why) {
    if (m_signals.SignalViewer()) {
        m_log.Line(why + "; handed to the viewer instead");
        return true;
    }
    m_log.Line(why + "; the viewer is not running either: the snapshot was not saved");
    return false;
}

void AutosaveClient::NoticeNotSaved(const std::string& why, bool viewerShowsIt) {
    if (m_notices != nullptr) {
        m_notices->NotSaved(why, viewerShowsIt);
    }
}

void AutosaveClient::ReportSaves() {
    for (const SaveQueue::Finished& done : m_queue.TakeFinished()) {
        if (done.outcome.kind == SaveOutcome::saved) {
            m_log.Line("saved " + done.outcome.detail);
            if (m_notices != nullptr) {
                m_notices->Saved(done.outcome.detail);
            }
        } else if (done.snapshot->shownByViewer) {
            m_log.Line("could not save the snapshot: " + done.outcome.detail +
                       "; the viewer has shown it");
            NoticeNotSaved(done.outcome.detail, true);
        } else if (m_saver.StillInRawFile(*done.snapshot)) {
            NoticeNotSaved(done.outcome.detail,
                           HandToViewer("could not save the snapshot: " + done.outcome.detail));
        } else {
            NoticeNotSaved(done.outcome.detail + "; the driver has written the next one since",
                           false);
            m_log.Line("could not save the snapshot taken at " + TimeText(done.snapshot->time) +
                       ": " + done.outcome.detail +
                       "; the driver has written the next one over the raw file since: that "
                       "snapshot is lost");
        }
    }
}

void AutosaveClient::Unregister(OsHandle client) {
    if (!m_bRegistered) {
        return;
    }
    m_registry.SetDword(client, camera::kSnapshotCustomClient, 0);
    m_log.Line("unregistered: the viewer takes the snapshots again");
}
