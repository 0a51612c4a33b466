/*
 * Prepares what the settings window shows and stores what it returns, for the running auto-saver
 * and for a separate settings process alike. An empty stored folder stands for the default one, so
 * CurrentChoice spells it out and StoreChoice turns it back. OpenSettingsForOwner shows a window
 * of its own only when none is open and no running auto-saver takes the request.
 */
#include "OwnerSettings.h"

#include <shlobj.h>
#include <windows.h>

#include "AutosaveSettings.h"
#include "Autostart.h"
#include "InstanceControl.h"
#include "base/SystemErrorText.h"
#include "base/Win32Text.h"
#include "program/CommandLineConventions.h"

namespace {

constexpr wchar_t kSettingsTitle[] = L"Kelvaro settings";

// A message box of this process, which has no other window to say it with.
void Tell(const std::string& text) {
    MessageBoxW(nullptr, WideFromUtf8(text).c_str(), kSettingsTitle, MB_OK | MB_ICONWARNING);
}

}  // namespace

std::string DefaultSnapshotFolder() {
    wchar_t path[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_MYPICTURES | CSIDL_FLAG_CREATE, nullptr, 0, path) != S_OK) {
        return {};
    }
    return Utf8FromWide(path) + "\\Kelvaro";
}

std::string SnapshotFolderOf(const AutosaveOptions& options) {
    return options.folder.empty() ? DefaultSnapshotFolder() : options.folder;
}

std::string AbsoluteFolder(const std::string& folder) {
    const std::wstring given = WideFromUtf8(folder);
    // Asked with no buffer, Windows returns the length with the terminating null; on success the
    // second call returns it without. For "C:\a" that is 5, then 4. A second result of 5 or more
    // means that the path no longer fitted, and the folder is kept as given.
    const DWORD length = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (length == 0) {
        return folder;
    }
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(given.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length) {
        return folder;
    }
    full.resize(written);
    return Utf8FromWide(full);
}

SettingsChoice CurrentChoice(const AutosaveOptions& options) {
    SettingsChoice current{options, KeepingEverySnapshot()};
    current.options.folder = SnapshotFolderOf(options);
    return current;
}

std::string StoreChoice(SettingsStore& store, const SettingsChoice& chosen, bool keptBefore) {
    AutosaveOptions stored = chosen.options;
    // The texts must match exactly: the same folder in another spelling or letter case is stored
    // as a fixed path.
    if (stored.folder == DefaultSnapshotFolder()) {
        stored.folder.clear();  // follows the Pictures folder wherever it moves
    }
    // The settings go first, so a refusal here leaves the logon switch as it was.
    if (const std::string refused = StoreSettings(store, stored); !refused.empty()) {
        return refused;
    }
    if (chosen.keep == keptBefore) {
        return {};
    }
    return chosen.keep ? TurnAutostartOn(RunCommandLine()) : TurnAutostartOff();
}

int OpenSettingsForOwner(SettingsStore& store, const AutosaveOptions& stored) {
    // #32770 is the window class of Windows dialogs; together with the title it finds a settings
    // window of any process on this desktop.
    if (const HWND open = FindWindowW(L"#32770", kSettingsTitle)) {
        SetForegroundWindow(open);
        return kExitOk;
    }
    if (AskRunningToShowSettings()) {
        return kExitOk;
    }
    const SettingsChoice current = CurrentChoice(stored);
    const std::optional<SettingsChoice> chosen = AskSettings(nullptr, current);
    if (!chosen) {
        return kExitOk;
    }
    if (const std::string refused = StoreChoice(store, *chosen, current.keep); !refused.empty()) {
        Tell("The settings were not stored: " + refused);
        return kExitFailed;
    }
    // This looks at the choice itself, not at whether it changed: OK with keeping already on also
    // starts an auto-saver that isn't running.
    if (chosen->keep && !Running() && !StartDetached(RunCommandLine())) {
        Tell("Kelvaro can't start keeping every snapshot: " +
             SystemErrorText(static_cast<long>(GetLastError())));
        return kExitFailed;
    }
    return kExitOk;
}
