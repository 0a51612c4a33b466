/*
 * Resolves the snapshot folder from the settings, makes it and hands it to the shell, stopping
 * with a logged reason at the first step that fails.
 */
#include "FolderCommand.h"

#include <windows.h>

#include <shellapi.h>

#include "RawSnapshotSaver.h"
#include "SettingsApply.h"
#include "SettingsStore.h"
#include "base/SystemFailure.h"
#include "base/win32/WideText.h"
#include "program/CommandLineConventions.h"
#include "program/MessageLog.h"

int OpenSnapshotFolder(const SettingsStore& store, const AutosaveSettings& settings,
                       MessageLog& log) {
    const std::string folder = SnapshotFolderOf(settings, store.DefaultFolder());
    if (folder.empty()) {
        log.Line("cannot open the snapshot folder: Windows names no Pictures folder");
        return kExitFailed;
    }
    // The outcome isn't looked at here: a folder that still isn't there makes the opening below
    // fail, and that is what sets the exit code.
    MakeSnapshotFolder(folder, log);
    // ShellExecute answers a number above 32 for success, and an error code
    // (or one of its own of the same meaning) otherwise.
    const auto opened = reinterpret_cast<INT_PTR>(ShellExecuteW(
        nullptr, L"open", WideFromUtf8(folder).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // An answer of 2, file not found, is logged as the error code; 33 and above pass.
    if (opened <= 32) {
        log.Line(LogWords({"cannot open the snapshot folder " + folder, "ShellExecuteW",
                           static_cast<long>(opened)}));
        return kExitFailed;
    }
    log.Line("opened the snapshot folder " + folder);
    return kExitOk;
}
