#include "AutosaveClient.h"

#include <memory>

#include "monitor/CameraDriverInterface.h"

namespace {

// The DriverDesc text, as the viewer reads it: a text stored without its
// terminator loses its last character to the NUL.
bool ReadDriverDesc(RegistryApi& registry, OsHandle camera, std::string& desc) {
    uint32_t size = 0;
    if (registry.QueryValue(camera, camera::kDriverDesc, nullptr, size) != 0 || size == 0) {
        return false;
    }
    const std::unique_ptr<char[]> text = std::make_unique<char[]>(size);
    uint32_t read = size;
    if (registry.QueryValue(camera, camera::kDriverDesc, text.get(), read) != 0) {
        return false;
    }
    text[size - 1] = '\0';
    desc = text.get();
    return true;
}

// A missing value, like any failed read, reads as 0.
uint32_t ReadDword(RegistryApi& registry, OsHandle key, const char* name) {
    uint32_t value = 0;
    uint32_t size = sizeof value;
    return registry.QueryValue(key, name, &value, size) == 0 ? value : 0;
}

}  // namespace

AutosaveClient::AutosaveClient(RegistryApi& cameraRegistry, RegistryApi& clientRegistry,
                               ClientSignals& signals, SnapshotSaver& saver, ClientLog& log)
    : m_cameraRegistry(cameraRegistry),
      m_clientRegistry(clientRegistry),
      m_signals(signals),
      m_saver(saver),
      m_log(log) {}

void AutosaveClient::Run() {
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
    Keys keys = {OwnKey(m_cameraRegistry, m_cameraRegistry.OpenKeyEx(camera::kCameraKey)),
                 OwnKey(m_clientRegistry, nullptr),
                 {},
                 {}};
    std::string desc;
    if (!keys.camera) {
        keys.missing = std::string("no camera key HKLM\\") + camera::kCameraKey;
    } else if (!ReadDriverDesc(m_cameraRegistry, keys.camera.Get(), desc)) {
        keys.missing = std::string("no ") + camera::kDriverDesc + " in the camera key";
    } else if (std::string(camera::kClientKeyPrefix).size() + desc.size() >=
               static_cast<size_t>(camera::kClientKeyNameBytes)) {
        keys.missing = "the client key's name would be too long (the viewer makes no such key)";
    } else {
        keys.clientName = camera::kClientKeyPrefix + desc;
        keys.client = OwnKey(m_clientRegistry, m_clientRegistry.OpenKeyEx(keys.clientName.c_str()));
        if (!keys.client) {
            keys.missing = "no client key HKLM\\" + keys.clientName +
                           " (the viewer creates it; is it running?)";
        }
    }
    return keys;
}

bool AutosaveClient::Serve(const Keys& keys) {
    for (;;) {
        // Armed before the reads, so that a change after them still wakes us.
        m_signals.WatchKey(keys.client.Get());
        Step(keys);
        if (m_signals.Wait(kPollMs) == ClientSignals::Wake::exit) {
            Unregister(keys.client.Get());
            return false;
        }
    }
}

void AutosaveClient::Step(const Keys& keys) {
    const uint32_t status = ReadDword(m_cameraRegistry, keys.camera.Get(), camera::kSnapShotStatus);
    OsHandle client = keys.client.Get();
    if (status == camera::kStatusCleared) {
        if (m_bRegistered) {
            m_log.Line(
                "the camera is gone (SnapShotStatus 0 or missing): the viewer clears the "
                "registration; registering again once it is back");
            m_bRegistered = false;
        }
        return;
    }
    if (ReadDword(m_clientRegistry, client, camera::kSnapshotCustomClient) == 0) {
        m_clientRegistry.SetDword(client, camera::kSnapshotCustomClient, 1);
        m_log.Line("registered as the custom snapshot client");
    } else if (!m_bRegistered) {
        m_log.Line("took over the custom client registration");
    }
    m_bRegistered = true;
    if (ReadDword(m_clientRegistry, client, camera::kSnapshotStatus) ==
        camera::kClientSnapshotReady) {
        HandleSnapshot(client);
    }
}

void AutosaveClient::HandleSnapshot(OsHandle client) {
    const SaveOutcome outcome = m_saver.SaveSnapshot();
    switch (outcome.kind) {
        case SaveOutcome::saved:
            m_log.Line("saved " + outcome.detail);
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
    m_clientRegistry.SetDword(client, camera::kSnapshotStatus, 0);
}

void AutosaveClient::Unregister(OsHandle client) {
    m_clientRegistry.SetDword(client, camera::kSnapshotCustomClient, 0);
    m_log.Line("unregistered: the viewer takes the snapshots again");
}
