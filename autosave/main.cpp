// kelvaro-autosave: the camera's custom snapshot client that keeps every
// snapshot. A GUI-subsystem program that shows only a notification-area
// icon, so that nothing pops up at logon; started from a console, it writes
// its messages there too. Its parts live beside this file; here they are
// wired.
#include <shlobj.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "AutosaveClient.h"
#include "AutosaveCommandLine.h"
#include "Autostart.h"
#include "InstanceControl.h"
#include "RawSnapshotSaver.h"
#include "SaveQueue.h"
#include "TrayIcon.h"
#include "Win32ClientSignals.h"
#include "base/DiskFile.h"
#include "base/FileException.h"
#include "base/Win32Text.h"
#include "monitor/CameraDriverInterface.h"
#include "monitor/win32/Win32Platform.h"
#include "program/CommandLineArguments.h"
#include "program/CommandLineConventions.h"
#include "program/Console.h"
#include "program/LogFile.h"
#include "program/ToolCommandLine.h"

namespace {

std::string PicturesFolder() {
    wchar_t path[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_MYPICTURES | CSIDL_FLAG_CREATE, nullptr, 0, path) != S_OK) {
        return {};
    }
    return Utf8FromWide(path) + "\\Kelvaro";
}

LocalTime Now() {
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

HANDLE g_exitEvent = nullptr;

BOOL WINAPI OnConsoleControl(DWORD) {
    SetEvent(g_exitEvent);
    return TRUE;
}

// The snapshot folder, made at start so that the owner finds it before the
// first snapshot; one that can't be made yet is tried again at each take.
void MakeSnapshotFolder(const std::string& folder, LogFile& log) {
    try {
        CDiskFile::MakeFolder(folder);
    } catch (const CFileException& e) {
        log.Line(std::string("cannot make the snapshot folder: ") + e.what() +
                 "; the viewer shows the snapshots until it can be made");
    }
}

void RemoveLeftovers(const RawSnapshotSaver& saver, LogFile& log) {
    if (const int removed = saver.RemoveLeftovers()) {
        log.Line("removed " + std::to_string(removed) + " file(s) that cut-off saves left (*" +
                 RawSnapshotSaver::kTemporarySuffix + ")");
    }
}

// The owner picked "Stop keeping every snapshot" in the icon's menu.
void StopKeepingForTheOwner(HANDLE exit, LogFile& log) {
    const std::string refused = TurnAutostartOff();
    log.Line(refused.empty() ? "the owner stopped keeping every snapshot"
                             : "the owner stopped keeping every snapshot for now; " + refused);
    SetEvent(exit);
}

// The client with its saver, queue and icon, until the exit event.
void RunClient(const AutosaveOptions& options, const std::string& folder, HANDLE exit,
               LogFile& log) {
    RawSnapshotSaver saver(camera::kRawSnapshotPath, folder,
                           ImageFileType(options.format, options.quality), &Now, FreeBytesAt,
                           options.name);
    RemoveLeftovers(saver, log);
    Win32Registry registry;
    Win32System system;
    Win32ClientSignals signals(exit);
    saver.MarkSavesAt(LogFilePath("autosave.saving"));
    HandInterruptedSaves(saver.TakeInterruptedSaves(), signals, log);
    SaveQueue queue(saver);
    TrayIcon tray(folder, options.quiet, [exit, &log] { StopKeepingForTheOwner(exit, log); });
    AutosaveClient client(registry, system, signals, saver, queue, log, &tray);
    client.Run();
}

int Serve(const AutosaveOptions& options) {
    LogFile log("kelvaro-autosave", LogFilePath("autosave.log"));
    if (AutosaveOptedOut()) {
        log.Line(
            "not started: this user has turned keeping every snapshot off "
            "(kelvaro-autosave --autostart on turns it on again)");
        return kExitOk;
    }
    const ServingInstance instance;
    if (!instance.Claimed()) {
        std::fputs("kelvaro-autosave: already running in this session\n", stderr);
        return kExitFailed;
    }
    if (instance.ExitEvent() == nullptr) {
        log.Line("cannot create the exit event (system error " +
                 std::to_string(instance.ExitEventError()) + ")");
        return kExitFailed;
    }
    g_exitEvent = instance.ExitEvent();
    SetConsoleCtrlHandler(&OnConsoleControl, TRUE);

    const std::string folder = options.folder.empty() ? PicturesFolder() : options.folder;
    log.Line("started: " + DescribeSaving(options, folder) +
             (log.Path().empty() ? "" : "; log " + log.Path()));
    MakeSnapshotFolder(folder, log);
    // The icon goes before the mutex: --stop returns with it gone.
    RunClient(options, folder, instance.ExitEvent(), log);
    log.Line("ended");
    return kExitOk;
}

int Main(int argc, char** argv) {
    ConnectToConsole();
    ToolCommandLine line("kelvaro-autosave", kAutosaveUsage);
    AutosaveOptions options;
    DefineAutosaveOptions(line, options);
    if (const std::optional<int> answered = line.Parse(argc, argv)) {
        return *answered;
    }
    if (!options.autostart.empty()) {
        return options.autostart == "on" ? SwitchAutostartOn(options) : SwitchAutostartOff();
    }
    return options.stop ? StopRunning() : Serve(options);
}

}  // namespace

int main(int argc, char** argv) {
    Utf8Arguments arguments(argc, argv);
    return Main(arguments.Count(), arguments.Argv());
}
