#pragma once

// The settings window of the running auto-saver, and what its OK reaches:
// the stored settings, the keep switch, the saver (from the next snapshot
// on), the client's showing each snapshot too, and the icon. It runs on the
// icon's thread while the client may be ending on its own.

#include <windows.h>

#include <functional>
#include <mutex>

#include "AutosaveOptions.h"

class AutosaveClient;
class MessageLog;
class RawSnapshotSaver;
class SettingsStore;
class TrayIcon;

class LiveSettings {
public:
    // `options` are the run's; `endRun` ends it, when the owner turns
    // keeping every snapshot off.
    LiveSettings(const AutosaveOptions& options, SettingsStore& store, RawSnapshotSaver& saver,
                 MessageLog& log, std::function<void()> endRun);

    // The client the changes reach, or null once it ends.
    void Reach(AutosaveClient* client, TrayIcon* tray);

    // Shows the settings window, owned by `owner`; on OK stores the choice
    // and applies it at once.
    void Ask(HWND owner);

private:
    void Apply(const AutosaveOptions& chosen);

    AutosaveOptions m_options;  // used on the icon's thread only
    SettingsStore& m_store;
    RawSnapshotSaver& m_saver;
    MessageLog& m_log;
    const std::function<void()> m_endRun;
    std::mutex m_mutex;
    AutosaveClient* m_client = nullptr;
    TrayIcon* m_tray = nullptr;
};
