#pragma once

// The settings of the running auto-saver: applied to its parts at the start
// and at each change alike (SettingsApply.h), changed by the settings
// window and by the icon's "Stop keeping every snapshot", each change
// stored by the one writer. The window and the icon's menu run on the
// icon's thread while the client may be ending on its own.

#include <windows.h>

#include <functional>
#include <mutex>

#include "AutosaveSettings.h"
#include "SettingsApply.h"
#include "SettingsStore.h"
#include "SettingsTable.h"

class AutosaveClient;
class MessageLog;
class RawSnapshotSaver;
class SettingsStore;
class TrayIcon;

class LiveSettings : private RunningParts {
public:
    // `settings` are the run's; `endRun` ends it, when the user stops
    // keeping every snapshot.
    LiveSettings(const AutosaveSettings& settings, const PolicySet& setByPolicy,
                 SettingsStore& store, RawSnapshotSaver& saver, MessageLog& log,
                 std::function<void()> endRun);

    // The client and icon the settings reach, or null once they end.
    void Reach(AutosaveClient* client, TrayIcon* tray);

    // Applies the run's settings to its parts; the log's line names the
    // log's own path.
    void Start(const std::string& logPath);

    // Shows the settings window, owned by `ownerWindow`; on OK stores the
    // choice and applies it at once.
    void Ask(HWND ownerWindow);
    // The icon's "Stop keeping every snapshot", unless a policy keeps them.
    void StopKeeping();
    bool CanStopKeeping() const { return !m_setByPolicy.Sets(Setting::KeepEverySnapshot); }

private:
    // Stores `stored` and applies `run`.
    void Change(const AutosaveSettings& stored, const AutosaveSettings& run);

    void SaveAs(const SavingChoice& saving) override;
    void ShowEachSnapshotToo(bool alsoShow) override;
    void CopyEachSnapshot(bool copy) override;
    void ShowSaving(const std::string& folder, bool notifyFailuresOnly) override;
    void MakeFolder(const std::string& folder) override;
    void EndRun() override;

    AutosaveSettings m_settings;  // used on the icon's thread only, after the start
    const PolicySet m_setByPolicy;
    SettingsStore& m_store;
    RawSnapshotSaver& m_saver;
    MessageLog& m_log;
    const std::function<void()> m_endRun;
    std::mutex m_mutex;
    AutosaveClient* m_client = nullptr;
    TrayIcon* m_tray = nullptr;
};
