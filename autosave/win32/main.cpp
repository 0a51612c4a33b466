// kelvaro-autosave: the camera's custom snapshot client that keeps every
// snapshot. A GUI-subsystem program that shows only a notification-area
// icon (and, when asked, its settings window), so that nothing pops up at
// logon; started from a console, it writes its messages there too. Its
// parts live beside this file and in autosave/; here they are wired.
#include <windows.h>

#include <string>
#include <vector>

#include "AutosaveClient.h"
#include "AutosaveCommandLine.h"
#include "AutosaveLog.h"
#include "Autostart.h"
#include "AutostartCommand.h"
#include "ClipboardCopies.h"
#include "FileSnapshotSpool.h"
#include "FolderCommand.h"
#include "InstanceControl.h"
#include "KnownFolders.h"
#include "LiveSettings.h"
#include "LocalClock.h"
#include "RawSnapshotSaver.h"
#include "RegistryPolicyValues.h"
#include "RegistrySettingsStore.h"
#include "SaveQueue.h"
#include "SessionEnd.h"
#include "SettingsCommand.h"
#include "SettingsStore.h"
#include "SettingsTable.h"
#include "TrayIcon.h"
#include "Win32ClientSignals.h"
#include "Win32Clipboard.h"
#include "base/FileFacts.h"
#include "monitor/CameraDriverInterface.h"
#include "monitor/win32/Win32Platform.h"
#include "program/CommandLineArguments.h"
#include "program/CommandLineConventions.h"
#include "program/Console.h"
#include "program/FailureLog.h"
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
                 kTemporarySuffix + ")");
    }
}

// The client with its saver, queue, icon and settings window, until the
// exit event. The settings reach the parts once they all stand. What the
// end of the last session left unsaved is saved before the client serves.
void RunClient(const AutosaveSettings& settings, const PolicySet& setByPolicy, SettingsStore& store,
               const ServingInstance& instance, LogFile& log) {
    const HANDLE exit = instance.ExitEvent();
    RawSnapshotSaver saver(camera::kRawSnapshotPath, {}, ImageFileFormat::png, &LocalTimeNow);
    Win32Registry registry;
    Win32System system;
    Win32ClientSignals signals(exit);
    FileSnapshotSpool spool(LogFilePath("unsaved"), log);
    SaveQueue queue(saver, &spool, [&signals] { signals.WakeUp(); });
    SessionEnd sessionEnd(queue, log);
    LiveSettings live(settings, setByPolicy, store, saver, log, [exit] { SetEvent(exit); });
    TrayIcon::Actions actions;
    actions.stopKeeping = [&live] { live.StopKeeping(); };
    actions.settings = [&live](HWND ownerWindow) { live.Ask(ownerWindow); };
    actions.canStopKeeping = live.CanStopKeeping();
    actions.sessionEnding = [&sessionEnd] { return sessionEnd.Asked(); };
    actions.sessionEnds = [&sessionEnd](bool ending) { sessionEnd.Ends(ending); };
    actions.savesInHand = [&queue] { return queue.InHand(); };
    actions.sessionChanged = [&signals] { signals.WakeUp(); };
    actions.note = [&log](const std::string& line) { log.Line(line); };
    TrayIcon tray(actions, instance.SettingsRequest());
    AutosaveClient client(registry, system, signals, saver, queue, log, &tray);
    ClipboardCopies copies(std::make_shared<Win32Clipboard>(tray.Window()), log);
    client.UseClipboard(&copies);
    live.Reach(&client, &tray);
    live.Start(log.Path());
    RemoveLeftovers(saver, log);
    saver.MarkSavesAt(LogFilePath("autosave.saving"));
    const std::vector<FileStamp> kept = SaveWhatTheLastSessionKept(spool, saver, log);
    HandInterruptedSaves(saver.TakeInterruptedSaves(kept), signals, log);
    client.Run();
    live.Reach(nullptr, nullptr);
}

// Whether this start keeps every snapshot: an administrator's policy
// decides where it sets the switch, the user's opt-out elsewhere.
bool MayServe(const AutosaveSettings& settings, const PolicySet& setByPolicy, LogFile& log) {
    if (setByPolicy.Sets(Setting::KeepEverySnapshot)) {
        if (!settings.keepEverySnapshot) {
            log.Line(
                "not started: your administrator's policy turns keeping every snapshot off "
                "(SOFTWARE\\Policies\\Kelvaro\\KeepEverySnapshot)");
        }
        return settings.keepEverySnapshot;
    }
    if (AutosaveOptedOut()) {
        log.Line(
            "not started: this user has turned keeping every snapshot off "
            "(kelvaro-autosave --autostart on turns it on again)");
        return false;
    }
    return true;
}

int Serve(const AutosaveSettings& settings, const PolicySet& setByPolicy, SettingsStore& store,
          const std::vector<std::string>& notes) {
    LogFile& log = AutosaveLog();
    for (const std::string& note : notes) {
        log.Line(note);
    }
    if (!MayServe(settings, setByPolicy, log)) {
        return kExitOk;
    }
    const ServingInstance instance;
    if (!instance.Claimed()) {
        log.Line("not started: another kelvaro-autosave already runs in this session");
        return kExitFailed;
    }
    if (instance.ExitEvent() == nullptr) {
        log.Line(LogWords({"cannot create the exit event", "CreateEventA",
                           static_cast<long>(instance.ExitEventError())}));
        return kExitFailed;
    }
    g_exitEvent = instance.ExitEvent();
    SetConsoleCtrlHandler(&OnConsoleControl, TRUE);
    // The icon goes before the mutex: --stop returns with it gone.
    RunClient(settings, setByPolicy, store, instance, log);
    log.Line("ended");
    return kExitOk;
}

int Main(int argc, char** argv) {
    ConnectToConsole();
    SetFailureSink([](const std::string& line) { AutosaveLog().Line(line); });
    ToolCommandLine line("kelvaro-autosave", AutosaveUsage());
    AutosaveCommand command;
    DefineAutosaveOptions(line, command, &AbsoluteFolder);
    if (const std::optional<int> answered = line.Parse(argc, argv)) {
        return *answered;
    }
    RegistrySettingsStore store;
    std::vector<std::string> notes;
    if (const std::string adopted = AdoptRunValueOptions(store); !adopted.empty()) {
        notes.push_back(adopted);
    }
    // The machine's policy, then the user's, then the stored settings, with
    // the options given on the line over what no policy sets.
    const RegistryPolicyValues machine(HKEY_LOCAL_MACHINE, "HKLM");
    const RegistryPolicyValues user(HKEY_CURRENT_USER, "HKCU");
    PolicySet setByPolicy;
    const AutosaveSettings stored = ReadSettings(store, {&machine, &user}, notes, setByPolicy);
    const AutosaveSettings settings = WithGiven(stored, command, setByPolicy);
    switch (command.mode) {
        case AutosaveCommand::Mode::kAutostart:
            return SwitchAutostart(store, settings, setByPolicy);
        case AutosaveCommand::Mode::kSettings:
            return OpenSettings(store, settings, setByPolicy);
        case AutosaveCommand::Mode::kOpenFolder:
            return OpenSnapshotFolder(store, settings, AutosaveLog());
        case AutosaveCommand::Mode::kStop:
            return StopRunning();
        case AutosaveCommand::Mode::kLogonByPolicy:
            // The installer's Run value for everyone: quiet unless a policy
            // keeps every snapshot.
            if (!setByPolicy.Sets(Setting::KeepEverySnapshot) || !settings.keepEverySnapshot) {
                return kExitOk;
            }
            break;
        case AutosaveCommand::Mode::kServe:
            break;
    }
    return Serve(settings, setByPolicy, store, notes);
}

}  // namespace

int main(int argc, char** argv) {
    Utf8Arguments arguments(argc, argv);
    return Main(arguments.Count(), arguments.Argv());
}
