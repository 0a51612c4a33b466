#include "SettingsCommand.h"

#include <windows.h>

#include <optional>
#include <string>

#include "AutosaveStrings.h"
#include "Autostart.h"
#include "InstanceControl.h"
#include "SettingsApply.h"
#include "SettingsDialog.h"
#include "SettingsStore.h"
#include "SettingsTable.h"
#include "base/ResourceString.h"
#include "base/SystemErrorText.h"
#include "base/Win32Text.h"
#include "program/CommandLineConventions.h"

namespace {

void Tell(const std::string& text) {
    MessageBoxW(nullptr, WideFromUtf8(text).c_str(), SettingsTitle().c_str(),
                MB_OK | MB_ICONWARNING);
}

}  // namespace

int OpenSettings(SettingsStore& store, const AutosaveSettings& stored,
                 const PolicySet& setByPolicy) {
    if (const HWND open = FindWindowW(L"#32770", SettingsTitle().c_str())) {
        SetForegroundWindow(open);
        return kExitOk;
    }
    if (AskRunningToShowSettings()) {
        return kExitOk;
    }
    AutosaveSettings current = stored;
    current.folder = SnapshotFolderOf(stored, store.DefaultFolder());
    if (setByPolicy.count(kKeepSetting) == 0) {
        current.keep = store.Keeping();
    }
    const std::optional<AutosaveSettings> chosen = AskSettings(nullptr, current, setByPolicy);
    if (!chosen) {
        return kExitOk;
    }
    if (const std::string refused = StoreSettings(store, *chosen, current.keep, setByPolicy);
        !refused.empty()) {
        Tell(ResourceText(IDS_NOT_STORED, {refused}));
        return kExitFailed;
    }
    if (chosen->keep && !Running() && !StartDetached(RunCommandLine())) {
        Tell(ResourceText(IDS_CANT_START, {SystemErrorText(static_cast<long>(GetLastError()))}));
        return kExitFailed;
    }
    return kExitOk;
}
