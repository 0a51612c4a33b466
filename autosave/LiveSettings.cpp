/*
 * Carries the owner's choice from the settings window into the running auto-saver. Ask stores the
 * choice first and then applies it to the saver, the client and the icon. The mutex guards only
 * the client and icon pointers, which Reach replaces.
 */
#include "LiveSettings.h"

#include "AutosaveClient.h"
#include "AutosaveSettings.h"
#include "OwnerSettings.h"
#include "RawSnapshotSaver.h"
#include "TrayIcon.h"

LiveSettings::LiveSettings(const AutosaveOptions& options, SettingsStore& store,
                           RawSnapshotSaver& saver, MessageLog& log, std::function<void()> endRun)
    : m_options(options), m_store(store), m_saver(saver), m_log(log), m_endRun(std::move(endRun)) {}

// Once this returns with nulls, Apply can no longer be using the old objects, because it holds the
// same lock throughout its calls to them.
void LiveSettings::Reach(AutosaveClient* client, TrayIcon* tray) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_client = client;
    m_tray = tray;
}

void LiveSettings::Ask(HWND owner) {
    const SettingsChoice current = CurrentChoice(m_options);
    const std::optional<SettingsChoice> chosen = AskSettings(owner, current);
    if (!chosen) {
        return;
    }
    // A refused store doesn't stop the change: the run still takes it on, and only the next start
    // misses it.
    if (const std::string refused = StoreChoice(m_store, *chosen, current.keep); !refused.empty()) {
        m_log.Line("the settings apply to this run only: " + refused);
    }
    Apply(chosen->options);
    if (current.keep && !chosen->keep) {
        m_log.Line("the owner stopped keeping every snapshot");
        m_endRun();
    }
}

void LiveSettings::Apply(const AutosaveOptions& chosen) {
    m_options = chosen;
    const std::string folder = SnapshotFolderOf(chosen);
    m_saver.ChangeSaving({folder, ImageFileType(chosen.format, chosen.quality), chosen.name});
    m_log.Line("settings changed: " + DescribeSaving(chosen, folder));
    MakeSnapshotFolder(folder, m_log);
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_client != nullptr) {
        m_client->ShowEachSnapshotToo(chosen.alsoShow);
    }
    if (m_tray != nullptr) {
        m_tray->ChangeSaving(folder, chosen.quiet);
    }
}
