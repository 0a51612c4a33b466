#include "AutosaveClient.h"

#include <algorithm>
#include <memory>

#include "monitor/CameraDriverInterface.h"
#include "monitor/RegistryReads.h"
#include "program/MessageLog.h"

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

// ServeUntilExit has ended the taking of snapshots when it returns, so nothing joins the queue
// during the wait. The last ReportSaves must follow WaitUntilSaved: no step is left to tell of the
// saves that finish meanwhile.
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
        m_signals.StopWatching();
        Keys keys;
        {
            // The viewer makes the client key, the driver the camera key:
            // both come below the camera maker's key, watched before they
            // are looked for, so that one made meanwhile still wakes us.
            const UniqueRegistryKey vendor = OpenVendorKey();
            const bool watched = vendor && m_signals.WatchKey(vendor.Get(), true);
            keys = Locate();
            if (!keys.missing.empty()) {
                TellKeeping(false);
                if (keys.missing != loggedMissing) {
                    m_log.Line("waiting: " + keys.missing);
                    loggedMissing = keys.missing;
                }
                if (WaitForChange(watched, kLocateRetryMs) == ClientSignals::Wake::exit) {
                    return;
                }
                continue;
            }
        }
        m_signals.StopWatching();
        loggedMissing.clear();
        m_log.Line("serving the client key HKLM\\" + keys.clientName);
        if (!Serve(keys)) {
            return;
        }
    }
}

UniqueRegistryKey AutosaveClient::OpenVendorKey() {
    OsHandle vendorKey = nullptr;
    m_registry.OpenKeyEx(camera::kClientKeyParent, camera::kKeyNotify, vendorKey);
    return OwnKey(m_registry, vendorKey);
}

ClientSignals::Wake AutosaveClient::WaitForChange(bool watched, uint32_t pollMs) {
    return m_signals.Wait(watched ? kSafetyPollMs : pollMs);
}

void AutosaveClient::TellKeeping(bool keeping) {
    if (m_notices != nullptr && m_toldKeeping != keeping) {
        m_notices->Keeping(keeping);
    }
    m_toldKeeping = keeping;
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
                           " for reading, writing and watching (system error 5, access denied); an "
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
        const bool client = m_signals.WatchKey(keys.client.Get());
        const bool camera = m_signals.WatchKey(keys.camera.Get());
        m_lookAgainSoon = false;
        if (Step(keys) == StepEnd::relocate) {
            m_bRegistered = false;
            TellKeeping(false);
            return true;
        }
        TellKeeping(m_bRegistered);
        // A value read wrong, or not at all, may hide a change: looked at
        // again at the short poll.
        if (WaitForChange(client && camera && !m_lookAgainSoon, kPollMs) ==
            ClientSignals::Wake::exit) {
            Unregister(keys.client.Get());
            TellKeeping(false);
            return false;
        }
    }
}

bool AutosaveClient::AnswersInThisSession(OsHandle client) {
    if (m_system.IsActiveConsoleSession()) {
        m_passiveSession.Ends("this session is at the console again: registering");
        return true;
    }
    // The client key lies under HKLM, which all sessions share. Clearing the value without this
    // test would, at every poll, undo the registration of the program in the console's session.
    if (m_bRegistered) {
        m_registry.SetDword(client, camera::kSnapshotCustomClient, 0);
        m_bRegistered = false;
    }
    m_passiveSession.Holds(
        "this session is not the one at the console: not registered; the programs of the "
        "session at the console take the snapshots");
    return false;
}

long AutosaveClient::ReadHandshakeValue(OsHandle key, const char* name,
                                        std::initializer_list<uint32_t> known, uint32_t& value) {
    value = 0;
    uint32_t size = sizeof value;
    const long result = m_registry.QueryValue(key, name, &value, size);
    if (result == win32::kErrorFileNotFound) {
        value = 0;
        return result;
    }
    const bool read = result == win32::kErrorSuccess && size == sizeof value;
    if (!read) {
        value = 0;
    }
    if (!read || std::find(known.begin(), known.end(), value) == known.end()) {
        m_lookAgainSoon = true;
    }
    return read ? win32::kErrorSuccess : result;
}

bool AutosaveClient::KeysStillServe(const Keys& keys, PollReadings& readings) {
    const long camera = ReadHandshakeValue(
        keys.camera.Get(), camera::kSnapShotStatus,
        {camera::kStatusCleared, camera::kStatusHandedOn, camera::kStatusNewSnapshot},
        readings.cameraStatus);
    if (camera == win32::kErrorKeyDeleted) {
        m_log.Line("the camera key was deleted (a driver update?): finding it again");
        return false;
    }
    readings.unread = camera != win32::kErrorSuccess && camera != win32::kErrorFileNotFound;
    if (ReadHandshakeValue(keys.client.Get(), camera::kSnapshotCustomClient, {0, 1},
                           readings.customClient) == win32::kErrorKeyDeleted) {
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
    // A camera status that can't be read says nothing of the camera.
    if (readings.unread || !AnswersInThisSession(client)) {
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
    uint32_t status = 0;
    ReadHandshakeValue(client, camera::kSnapshotStatus, {0, camera::kClientSnapshotReady}, status);
    if (status == camera::kClientSnapshotReady) {
        HandleSnapshot(client, keys.driverDesc);
        HoldsBackForSaves(client);
    }
    return StepEnd::served;
}

// The reading dates from the start of this step. A 0 is overwritten even when m_bRegistered is
// set, since the viewer may have cleared the value in between. A value already set while the flag
// is false is adopted without a write.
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
    // Two thresholds keep the registration from flipping: holding back starts at 8 pictures in
    // hand and ends only at 0. With 7 in hand the client stays registered if it wasn't holding
    // back, but stays unregistered if it was.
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
void AutosaveClient::HandleSnapshot(OsHandle client, const std::string& camera) {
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
        taken.snapshot->camera = camera;
        std::shared_ptr<const CSnapshotImage> image = taken.snapshot->image;
        // Queued first: what follows can't hold it up.
        m_queue.Push(std::move(taken.snapshot));
        CopyToClipboard(std::move(image));
    }
    HandleTakeOutcome(taken.outcome);
}

void AutosaveClient::CopyToClipboard(std::shared_ptr<const CSnapshotImage> image) {
    if (m_copy && m_clipboard != nullptr && image != nullptr) {
        m_clipboard->Copy(std::move(image));
    }
}

void AutosaveClient::HandleTakeOutcome(const SaveOutcome& outcome) {
    if (outcome.kind != SaveOutcome::unchanged) {
        m_unchangedRaw.Ends("the driver wrote a new raw file: saving again");
    }
    switch (outcome.kind) {
        case SaveOutcome::taken:
        case SaveOutcome::saved:
        case SaveOutcome::lowSpace:
            break;
        case SaveOutcome::unchanged:
            m_unchangedRaw.Holds("not saved again: " + outcome.detail +
                                 " (the status was set without a new snapshot)");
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
            m_lowSpace.Ends("enough free space again: saving the snapshots");
            m_log.Line("saved " + done.outcome.detail);
            if (m_notices != nullptr) {
                m_notices->Saved(done.outcome.detail);
            }
        } else {
            ReportFailedSave(done);
        }
    }
}

// A snapshot not saved goes to the viewer while the raw file still holds
// it; one the driver has written over since is named, lost, in the log.
void AutosaveClient::ReportFailedSave(const SaveQueue::Finished& done) {
    const std::string& why = done.outcome.detail;
    const bool lowSpace = done.outcome.kind == SaveOutcome::lowSpace;
    if (lowSpace) {
        m_lowSpace.Holds("not saving: " + why + "; the viewer shows the snapshots meanwhile");
    }
    if (done.snapshot->shownByViewer) {
        if (!lowSpace) {
            m_log.Line("could not save the snapshot: " + why + "; the viewer has shown it");
            NoticeNotSaved(why, true);
        }
    } else if (m_saver.StillInRawFile(*done.snapshot)) {
        if (!lowSpace) {
            NoticeNotSaved(why, HandToViewer("could not save the snapshot: " + why));
        } else if (!m_signals.SignalViewer()) {
            // The full disk's line says that the viewer shows it; it doesn't run.
            m_log.Line("could not save the snapshot: " + why +
                       "; the viewer is not running either: the snapshot was not saved");
            NoticeNotSaved(why, false);
        }
    } else {
        NoticeNotSaved(why + "; the driver has written the next one since", false);
        m_log.Line("could not save the snapshot taken at " + LocalTimeText(done.snapshot->time) +
                   ": " + why +
                   "; the driver has written the next one over the raw file since: that snapshot "
                   "is lost");
    }
}

// m_bRegistered isn't cleared here: after a changed DriverDesc Serve does that, and after the exit
// request no further step reads it.
void AutosaveClient::Unregister(OsHandle client) {
    if (!m_bRegistered) {
        return;
    }
    m_registry.SetDword(client, camera::kSnapshotCustomClient, 0);
    m_log.Line("unregistered: the viewer takes the snapshots again");
}
