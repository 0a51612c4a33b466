// kelvaro-autosave: the camera's custom snapshot client that keeps every
// snapshot. A GUI-subsystem program with no window, so that nothing pops up
// at logon; started from a console, it writes its messages there too.
#include <shlobj.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "AutosaveClient.h"
#include "RawSnapshotSaver.h"
#include "SaveQueue.h"
#include "Win32ClientSignals.h"
#include "base/Win32Handles.h"
#include "base/Win32Text.h"
#include "monitor/CameraDriverInterface.h"
#include "monitor/win32/Win32Platform.h"
#include "program/CommandLineArguments.h"
#include "program/CommandLineConventions.h"
#include "program/Console.h"
#include "program/LogFile.h"
#include "program/ToolCommandLine.h"

namespace {

// Per session, like the viewer's objects.
constexpr char kInstanceMutex[] = "Mutex-KelvaroAutosave";
constexpr char kExitEvent[] = "Exit-KelvaroAutosave";
constexpr DWORD kStopWaitMs = 10000;

const char kUsage[] =
    "usage: kelvaro-autosave [--folder DIR] [--format png|bmp]\n"
    "       kelvaro-autosave --stop | --help (-h) | --version (-V)\n"
    "\n"
    "Saves every snapshot of the camera into DIR (default: the Pictures folder's\n"
    "Kelvaro folder) as \"Snapshot YYYY-MM-DD HH-MM-SS.png\", or .bmp with\n"
    "--format bmp (then the same bytes as the viewer's File > Save As). While it\n"
    "runs it is the camera's custom snapshot client: the viewer, which must be\n"
    "running, hands it the snapshots instead of showing them. A snapshot it\n"
    "can't save goes to the viewer. --stop ends the running one, which then\n"
    "gives the snapshots back to the viewer.\n"
    "Messages go to the console it was started from and to\n"
    "%LOCALAPPDATA%\\Kelvaro\\autosave.log. Options take their value as --opt V\n"
    "or --opt=V.\n";

struct Options {
    std::string folder;
    ImageFileFormat format = ImageFileFormat::png;
    bool stop = false;
};

void DefineOptions(ToolCommandLine& line, Options& options) {
    CLI::App& tool = line.Tool();
    tool.add_option("--folder", options.folder);
    tool.add_option_function<std::string>(
            "--format",
            [&options](const std::string& value) {
                options.format = value == "bmp" ? ImageFileFormat::bmp : ImageFileFormat::png;
            })
        ->check(ToolCommandLine::OneOf({"png", "bmp"}));
    tool.add_flag("--stop", options.stop);
}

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

// Signals the running client's exit event and waits until it has given up
// its mutex, which it does after unregistering.
int StopRunning() {
    const UniqueKernelHandle exit(OpenEventA(EVENT_MODIFY_STATE, FALSE, kExitEvent));
    if (!exit) {
        std::puts("kelvaro-autosave: not running");
        return kExitOk;
    }
    const UniqueKernelHandle mutex(OpenMutexA(SYNCHRONIZE, FALSE, kInstanceMutex));
    SetEvent(exit.Get());
    if (!mutex) {
        return kExitOk;
    }
    const DWORD waited = WaitForSingleObject(mutex.Get(), kStopWaitMs);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
        ReleaseMutex(mutex.Get());
        std::puts("kelvaro-autosave: stopped");
        return kExitOk;
    }
    std::fprintf(stderr, "kelvaro-autosave: still running after %lu s\n", kStopWaitMs / 1000);
    return kExitFailed;
}

HANDLE g_exitEvent = nullptr;

BOOL WINAPI OnConsoleControl(DWORD) {
    SetEvent(g_exitEvent);
    return TRUE;
}

// Saves the last run didn't end (it crashed or was killed in the middle):
// the snapshot the raw file still holds goes to the viewer once; the others
// are gone with that run's memory, and the log says so.
void HandInterruptedSaves(const RawSnapshotSaver::InterruptedSaves& interrupted,
                          Win32ClientSignals& signals, LogFile& log) {
    if (interrupted.count == 0) {
        return;
    }
    const int lost = interrupted.count - (interrupted.rawUnchanged ? 1 : 0);
    const std::string ended = "the last run ended with " + std::to_string(interrupted.count) +
                              " snapshot(s) not yet saved";
    if (!interrupted.rawUnchanged) {
        log.Line(ended + ", and the raw file holds none of them any more: " + std::to_string(lost) +
                 " lost");
    } else if (signals.SignalViewer()) {
        log.Line(ended + ": the one the raw file still holds was handed to the viewer" +
                 (lost > 0 ? "; " + std::to_string(lost) + " lost" : std::string()));
    } else {
        log.Line(ended + ", and no viewer runs: " + std::to_string(interrupted.count) + " lost");
    }
}

int Serve(const Options& options) {
    LogFile log("kelvaro-autosave", LogFilePath("autosave.log"));
    const UniqueKernelHandle mutex(CreateMutexA(nullptr, TRUE, kInstanceMutex));
    if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) {
        std::fputs("kelvaro-autosave: already running in this session\n", stderr);
        return kExitFailed;
    }
    const UniqueKernelHandle exit(CreateEventA(nullptr, FALSE, FALSE, kExitEvent));
    if (!exit) {
        log.Line("cannot create the exit event (system error " + std::to_string(GetLastError()) +
                 ")");
        return kExitFailed;
    }
    g_exitEvent = exit.Get();
    SetConsoleCtrlHandler(&OnConsoleControl, TRUE);

    const std::string folder = options.folder.empty() ? PicturesFolder() : options.folder;
    log.Line("started: saving " + std::string(ExtensionOf(options.format)) + " files into " +
             folder + (log.Path().empty() ? "" : "; log " + log.Path()));
    RawSnapshotSaver saver(camera::kRawSnapshotPath, folder, options.format, &Now);
    if (const int removed = saver.RemoveLeftovers()) {
        log.Line("removed " + std::to_string(removed) + " file(s) that cut-off saves left (*" +
                 RawSnapshotSaver::kTemporarySuffix + ")");
    }
    Win32Registry registry;
    Win32System system;
    Win32ClientSignals signals(exit.Get());
    saver.MarkSavesAt(LogFilePath("autosave.saving"));
    HandInterruptedSaves(saver.TakeInterruptedSaves(), signals, log);
    SaveQueue queue(saver);
    AutosaveClient client(registry, system, signals, saver, queue, log);
    client.Run();
    log.Line("ended");
    ReleaseMutex(mutex.Get());
    return kExitOk;
}

int Main(int argc, char** argv) {
    ConnectToConsole();
    ToolCommandLine line("kelvaro-autosave", kUsage);
    Options options;
    DefineOptions(line, options);
    if (const std::optional<int> answered = line.Parse(argc, argv)) {
        return *answered;
    }
    return options.stop ? StopRunning() : Serve(options);
}

}  // namespace

int main(int argc, char** argv) {
    Utf8Arguments arguments(argc, argv);
    return Main(arguments.Count(), arguments.Argv());
}
