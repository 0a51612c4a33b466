// kelvaro-autosave: the camera's custom snapshot client that keeps every
// snapshot. A GUI-subsystem program that shows only a notification-area
// icon (and, when asked, its settings window), so that nothing pops up at
// logon; started from a console, it writes its messages there too. Its
// parts live beside this file; here they are wired.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "AutosaveClient.h"
#include "AutosaveCommandLine.h"
#include "AutosaveLog.h"
#include "AutosaveSettings.h"
#include "Autostart.h"
#include "InstanceControl.h"
#include "LiveSettings.h"
#include "LocalClock.h"
#include "OwnerSettings.h"
#include "RawSnapshotSaver.h"
#include "RegistrySettingsStore.h"
#include "SaveQueue.h"
#include "TrayIcon.h"
#include "Win32ClientSignals.h"
#include "base/FileFacts.h"
#include "framework/Window.h"
#include "monitor/CameraDriverInterface.h"
#include "monitor/win32/Win32Platform.h"
#include "program/CommandLineArguments.h"
#include "program/CommandLineConventions.h"
#include "program/Console.h"
#include "program/ToolCommandLine.h"

namespace {

HANDLE g_exitEvent = nullptr;

BOOL WINAPI OnConsoleControl(DWORD) {
    SetEvent(g_exitEvent);
    return TRUE;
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

// The client with its saver, queue, icon and settings window, until the
// exit event.
void RunClient(const AutosaveOptions& options, const std::string& folder,
               const ServingInstance& instance, LogFile& log) {
    const HANDLE exit = instance.ExitEvent();
    RawSnapshotSaver saver(camera::kRawSnapshotPath, folder,
                           ImageFileType(options.format, options.quality), &LocalTimeNow,
                           FreeBytesAt, options.name);
    RemoveLeftovers(saver, log);
    Win32Registry registry;
    Win32System system;
    Win32ClientSignals signals(exit);
    saver.MarkSavesAt(LogFilePath("autosave.saving"));
    HandInterruptedSaves(saver.TakeInterruptedSaves(), signals, log);
    SaveQueue queue(saver);
    RegistrySettingsStore store;
    LiveSettings settings(options, store, saver, log, [exit] { SetEvent(exit); });
    TrayIcon tray(folder, options.quiet,
                  {[exit, &log] { StopKeepingForTheOwner(exit, log); },
                   [&settings](HWND owner) { settings.Ask(owner); }},
                  instance.SettingsRequest());
    AutosaveClient client(registry, system, signals, saver, queue, log, &tray);
    client.ShowEachSnapshotToo(options.alsoShow);
    settings.Reach(&client, &tray);
    client.Run();
    settings.Reach(nullptr, nullptr);
}

int Serve(const AutosaveOptions& options, const std::vector<std::string>& notes) {
    LogFile& log = AutosaveLog();
    for (const std::string& note : notes) {
        log.Line(note);
    }
    if (AutosaveOptedOut()) {
        log.Line(
            "not started: this user has turned keeping every snapshot off "
            "(kelvaro-autosave --autostart on turns it on again)");
        return kExitOk;
    }
    const ServingInstance instance;
    if (!instance.Claimed()) {
        log.Line("not started: another kelvaro-autosave already runs in this session");
        return kExitFailed;
    }
    if (instance.ExitEvent() == nullptr) {
        log.Line("cannot create the exit event (system error " +
                 std::to_string(instance.ExitEventError()) + ")");
        return kExitFailed;
    }
    g_exitEvent = instance.ExitEvent();
    SetConsoleCtrlHandler(&OnConsoleControl, TRUE);

    const std::string folder = SnapshotFolderOf(options);
    log.Line("started: " + DescribeSaving(options, folder) +
             (log.Path().empty() ? "" : "; log " + log.Path()));
    MakeSnapshotFolder(folder, log);
    // The icon goes before the mutex: --stop returns with it gone.
    RunClient(options, folder, instance, log);
    log.Line("ended");
    return kExitOk;
}

int Main(int argc, char** argv) {
    ConnectToConsole();
    SetWin32FailureSink([](const std::string& line) { AutosaveLog().Line(line); });
    RegistrySettingsStore store;
    std::vector<std::string> notes;
    if (const std::string adopted = AdoptRunValueOptions(store); !adopted.empty()) {
        notes.push_back(adopted);
    }
    // The stored settings, with the options given on the line over them.
    AutosaveOptions options = ReadSettings(store, notes);
    ToolCommandLine line("kelvaro-autosave", kAutosaveUsage);
    DefineAutosaveOptions(line, options);
    if (const std::optional<int> answered = line.Parse(argc, argv)) {
        return *answered;
    }
    if (!options.folder.empty()) {
        options.folder = AbsoluteFolder(options.folder);
    }
    if (!options.autostart.empty()) {
        return options.autostart == "on" ? SwitchAutostartOn(options, store) : SwitchAutostartOff();
    }
    if (options.settings) {
        return OpenSettingsForOwner(store, options);
    }
    return options.stop ? StopRunning() : Serve(options, notes);
}

}  // namespace

int main(int argc, char** argv) {
    Utf8Arguments arguments(argc, argv);
    return Main(arguments.Count(), arguments.Argv());
}
