/*
 * Carries settings into a running auto-saver. Ask and StopKeeping each build new settings and pass
 * them to Change, which stores one set, makes the other m_settings and hands the old and new to
 * ApplySettings. That function gets this object as its RunningParts, so the private overrides
 * below are how a setting arrives at the saver, client, icon or folder. The client and icon
 * pointers are read and replaced under m_mutex only; m_settings has no lock and relies on staying
 * on one thread.
 */
#include "LiveSettings.h"

#include "AutosaveClient.h"
#include "RawSnapshotSaver.h"
#include "SettingsDialog.h"
#include "SettingsStore.h"
#include "TrayIcon.h"

LiveSettings::LiveSettings(const AutosaveSettings& settings, const PolicySet& setByPolicy,
                           SettingsStore& store, RawSnapshotSaver& saver, MessageLog& log,
                           std::function<void()> endRun)
    : m_settings(settings),
      m_setByPolicy(setByPolicy),
      m_store(store),
      m_saver(saver),
      m_log(log),
      m_endRun(std::move(endRun)) {}

void LiveSettings::Reach(AutosaveClient* client, TrayIcon* tray) {
    // Waits for a call through either pointer to finish, so once Reach(nullptr, nullptr) returns,
    // this object no longer uses the client or icon. The mutex isn't recursive: nothing called
    // under it may come back here on the same thread.
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_client = client;
    m_tray = tray;
}

void LiveSettings::Start(const std::string& logPath) {
    // Null stands for "no earlier settings", as nothing has been applied yet.
    ApplySettings(nullptr, m_settings, m_store.DefaultFolder(), *this, m_log, logPath);
}

void LiveSettings::Ask(HWND ownerWindow) {
    AutosaveSettings current = m_settings;
    current.folder = SnapshotFolderOf(current, m_store.DefaultFolder());
    if (CanStopKeeping()) {
        current.keepEverySnapshot = m_store.Keeping();
    }
    if (const std::optional<AutosaveSettings> chosen =
            AskSettings(ownerWindow, current, m_setByPolicy, m_log)) {
        // Change takes m_settings as the state before, so the switch must first hold what the
        // window showed, not what the run began with.
        m_settings.keepEverySnapshot = current.keepEverySnapshot;
        Change(*chosen, *chosen);
    }
}

// Only the switch changes in the store: the run's other settings may be
// options given for this run alone.
void LiveSettings::StopKeeping() {
    if (!CanStopKeeping()) {
        m_log.Line("not stopped: your administrator's policy keeps every snapshot");
        return;
    }
    std::vector<std::string> unusable;
    AutosaveSettings stored = ReadSettings(m_store, unusable);
    stored.keepEverySnapshot = false;
    AutosaveSettings run = m_settings;
    run.keepEverySnapshot = false;
    // Set after `run` is copied, so that Change sees the switch go from true to false even when
    // this run began with it off.
    m_settings.keepEverySnapshot = true;
    Change(stored, run);
}

void LiveSettings::Change(const AutosaveSettings& stored, const AutosaveSettings& run) {
    if (const std::string refused =
            StoreSettings(m_store, stored, m_settings.keepEverySnapshot, m_setByPolicy);
        !refused.empty()) {
        // A failed store is only logged: the run still takes the new settings.
        m_log.Line("the settings apply to this run only: " + refused);
    }
    const AutosaveSettings before = m_settings;
    m_settings = run;
    ApplySettings(&before, run, m_store.DefaultFolder(), *this, m_log);
}

void LiveSettings::SaveAs(const SavingChoice& saving) {
    m_saver.ChangeSaving(saving);
}

void LiveSettings::ShowEachSnapshotToo(bool alsoShow) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_client != nullptr) {
        m_client->ShowEachSnapshotToo(alsoShow);
    }
}

void LiveSettings::CopyEachSnapshot(bool copy) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_client != nullptr) {
        m_client->CopyEachSnapshot(copy);
    }
}

void LiveSettings::ShowSaving(const std::string& folder, bool notifyFailuresOnly) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_tray != nullptr) {
        m_tray->ChangeSaving(folder, notifyFailuresOnly);
    }
}

void LiveSettings::MakeFolder(const std::string& folder) {
    MakeSnapshotFolder(folder, m_log);
}

void LiveSettings::EndRun() {
    m_endRun();
}
