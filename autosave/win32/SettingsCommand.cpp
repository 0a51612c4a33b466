/*
 * Opens the settings window from a process of its own, trying the least work first: a window
 * already open, then the running auto-saver, then a window here. Only the last path stores
 * anything, and it may then start the auto-saver. Cancel counts as success; a failed store or
 * start is logged, shown by Tell and returned as kExitFailed.
 */
#include "SettingsCommand.h"

#include <windows.h>

#include <optional>
#include <string>

#include "AutosaveLog.h"
#include "AutosaveStrings.h"
#include "Autostart.h"
#include "InstanceControl.h"
#include "SettingsApply.h"
#include "SettingsDialog.h"
#include "SettingsStore.h"
#include "SettingsTable.h"
#include "base/SystemFailure.h"
#include "base/win32/ResourceString.h"
#include "base/win32/Theme.h"
#include "base/win32/WideText.h"
#include "program/CommandLineConventions.h"

namespace {

// What failed goes to the log in its English detail, and to the user in
// their language, with the log that says why: Windows' words stay out of a
// translated sentence.
void Tell(UINT text, const std::string& detail) {
    LogFile& log = AutosaveLog();
    log.Line(detail);
    ThemedMessageBox(nullptr, WideFromUtf8(ResourceText(text, {log.Path()})).c_str(),
                     SettingsTitle().c_str(), MB_OK | MB_ICONWARNING);
}

}  // namespace

int OpenSettings(SettingsStore& store, const AutosaveSettings& stored,
                 const PolicySet& setByPolicy) {
    // #32770 is the window class of Windows' dialogs, so the title is what tells this one apart.
    if (const HWND open = FindWindowW(L"#32770", SettingsTitle().c_str())) {
        SetForegroundWindow(open);
        return kExitOk;
    }
    if (AskRunningToShowSettings()) {
        return kExitOk;
    }
    AutosaveSettings current = stored;
    current.folder = SnapshotFolderOf(stored, store.DefaultFolder());
    // Where a policy sets the switch, the value in `stored` stands; otherwise the store's present
    // state is shown, and later serves as the "before" for StoreSettings.
    if (!setByPolicy.Sets(Setting::KeepEverySnapshot)) {
        current.keepEverySnapshot = store.Keeping();
    }
    const std::optional<AutosaveSettings> chosen =
        AskSettings(nullptr, current, setByPolicy, AutosaveLog());
    if (!chosen) {
        return kExitOk;
    }
    if (const std::string refused =
            StoreSettings(store, *chosen, current.keepEverySnapshot, setByPolicy);
        !refused.empty()) {
        Tell(IDS_NOT_STORED, "the settings were not stored: " + refused);
        return kExitFailed;
    }
    // Comes after the store, because the new process reads its settings at its start. If starting
    // fails, the choice stays stored although the exit code is kExitFailed.
    if (chosen->keepEverySnapshot && !Running()) {
        if (const std::optional<SystemFailure> failed = StartDetached(RunCommandLine())) {
            Tell(IDS_CANT_START, LogWords(*failed));
            return kExitFailed;
        }
    }
    return kExitOk;
}
