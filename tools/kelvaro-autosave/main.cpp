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
#include "Autostart.h"
#include "RawSnapshotSaver.h"
#include "SaveQueue.h"
#include "TrayIcon.h"
#include "Win32ClientSignals.h"
#include "base/DiskFile.h"
#include "base/FileException.h"
#include "base/SystemErrorText.h"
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
// How long --stop waits for the running client to give up its mutex before it reports failure.
constexpr DWORD kStopWaitMs = 10000;

const char kUsage[] =
    "usage: kelvaro-autosave [--folder DIR] [--format png|bmp|jpg] [--quality N]\n"
    "                        [--name PATTERN] [--quiet] [--autostart on|off]\n"
    "       kelvaro-autosave --stop | --help (-h) | --version (-V)\n"
    "\n"
    "Saves every snapshot of the camera into DIR (default: the Pictures folder's\n"
    "Kelvaro folder) as \"Snapshot YYYY-MM-DD HH-MM-SS.png\", or .bmp with\n"
    "--format bmp (then the same bytes as the viewer's File > Save As), or .jpg\n"
    "with --format jpg at --quality N (1 to 100, default 95). While it runs it\n"
    "is the camera's custom snapshot client: the viewer, which must be running,\n"
    "hands it the snapshots instead of showing them. A snapshot it can't save\n"
    "goes to the viewer. An icon in the notification area shows that it runs;\n"
    "each save shows a short notification, unless --quiet.\n"
    "  --name PATTERN     names the files: text and the fields %Y %m %d %H %M %S\n"
    "                     %j (day of the year); default \"Snapshot %Y-%m-%d %H-%M-%S\"\n"
    "  --autostart on     keeps every snapshot from now on, at each logon of this\n"
    "                     user, with the other options given; starts it now\n"
    "  --autostart off    stops keeping every snapshot for this user, even where\n"
    "                     the installer's feature would start it at logon\n"
    "  --stop             ends the running one, which then gives the snapshots\n"
    "                     back to the viewer\n"
    "Messages go to the console it was started from and to\n"
    "%LOCALAPPDATA%\\Kelvaro\\autosave.log. Options take their value as --opt V\n"
    "or --opt=V.\n";

// What the command line asks for; the initial values stand for options not given. An empty folder
// means the Pictures folder, which Serve looks up, and an empty autostart means that the option is
// absent.
struct Options {
    std::string folder;
    ImageFileFormat format = ImageFileFormat::png;
    int quality = kDefaultJpegQuality;
    std::string name = kDefaultNamePattern;
    bool quiet = false;
    std::string autostart;
    bool stop = false;
};

void DefineOptions(ToolCommandLine& line, Options& options) {
    CLI::App& tool = line.Tool();
    tool.add_option("--folder", options.folder);
    tool.add_option_function<std::string>("--format",
                                          [&options](const std::string& value) {
                                              // The check below runs before this callback and lets
                                              // only its four words through, so the result is
                                              // dereferenced untested. A word added to that list
                                              // must also be an extension FormatOfFileName knows.
                                              options.format = *FormatOfFileName("." + value);
                                          })
        ->check(ToolCommandLine::OneOf({"png", "bmp", "jpg", "jpeg"}));
    tool.add_option("--quality", options.quality)
        ->check(CLI::Range(kLeastJpegQuality, kMostJpegQuality));
    // The validator hands back the reason for a refusal; an empty text accepts the pattern.
    tool.add_option("--name", options.name)
        ->check(CLI::Validator([](std::string& pattern) { return NamePatternRefusal(pattern); },
                               "PATTERN"));
    tool.add_flag("--quiet", options.quiet);
    CLI::Option* stop = tool.add_flag("--stop", options.stop);
    // Giving --autostart together with --stop is refused while parsing, so Main can test the two
    // one after the other.
    tool.add_option("--autostart", options.autostart)
        ->check(ToolCommandLine::OneOf({"on", "off"}))
        ->excludes(stop);
}

// The options of a run, as a command line for the user's Run value.
std::wstring RunCommandLine(const Options& options) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = QuotedArgument(self);
    // A folder that wasn't given is left out rather than written as today's Pictures folder, so
    // each start looks that folder up again.
    if (!options.folder.empty()) {
        line += L" --folder " + QuotedArgument(WideFromUtf8(options.folder));
    }
    // The format is written even when it is the default, but the quality only for jpg: with
    // --quality 80 alone the format stays png and the 80 is dropped.
    line += L" --format " + WideFromUtf8(ExtensionOf(options.format));
    if (options.format == ImageFileFormat::jpg) {
        line += L" --quality " + std::to_wstring(options.quality);
    }
    if (options.name != kDefaultNamePattern) {
        line += L" --name " + QuotedArgument(WideFromUtf8(options.name));
    }
    return line + (options.quiet ? L" --quiet" : L"");
}

std::string PicturesFolder() {
    wchar_t path[MAX_PATH] = {};
    // The flag has Windows make the Pictures folder when it is missing. The Kelvaro folder in it
    // is only named here; MakeSnapshotFolder makes it.
    if (SHGetFolderPathW(nullptr, CSIDL_MYPICTURES | CSIDL_FLAG_CREATE, nullptr, 0, path) != S_OK) {
        return {};
    }
    return Utf8FromWide(path) + "\\Kelvaro";
}

LocalTime Now() {
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    // The values are matched by position, so their order must stay that of LocalTime's fields.
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

// Signals the running client's exit event and waits until it has given up
// its mutex, which it does after unregistering.
int StopRunning() {
    // An event that can't be opened is taken to mean that no client runs, and that counts as
    // success: there is nothing left to stop.
    const UniqueKernelHandle exit(OpenEventA(EVENT_MODIFY_STATE, FALSE, kExitEvent));
    if (!exit) {
        std::puts("kelvaro-autosave: not running");
        return kExitOk;
    }
    // Opened before the event is set: once signaled, the client may end at once and its mutex
    // vanish with it, leaving nothing to wait for.
    const UniqueKernelHandle mutex(OpenMutexA(SYNCHRONIZE, FALSE, kInstanceMutex));
    SetEvent(exit.Get());
    // Serve creates the mutex before the event and closes it after, so a missing mutex here means
    // that the client ended between the two opens.
    if (!mutex) {
        return kExitOk;
    }
    const DWORD waited = WaitForSingleObject(mutex.Get(), kStopWaitMs);
    // An abandoned mutex means that its owner ended without releasing it, so the client is gone in
    // that case too. Both results make this thread the owner, hence the release.
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
        ReleaseMutex(mutex.Get());
        std::puts("kelvaro-autosave: stopped");
        return kExitOk;
    }
    std::fprintf(stderr, "kelvaro-autosave: still running after %lu s\n", kStopWaitMs / 1000);
    return kExitFailed;
}

// Opens the mutex instead of creating it, so that asking never makes the name exist; the handle is
// closed before the function returns. The answer can be out of date at once, and Serve's own test
// of the mutex is what keeps a second client out.
bool Running() {
    return UniqueKernelHandle(OpenMutexA(SYNCHRONIZE, FALSE, kInstanceMutex)).IsValid();
}

// Started as the Run value will start it at the next logon, apart from this
// console.
bool StartDetached(std::wstring commandLine) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into the command line it is given, so it gets this function's own
    // modifiable copy.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS,
                        nullptr, nullptr, &startup, &process)) {
        return false;
    }
    // Closing the handles doesn't end the new process; it runs on with nobody waiting for it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

int TurnOn(const Options& options) {
    const std::wstring commandLine = RunCommandLine(options);
    // Autostart is turned on before the client is started, because Serve ends at once for a user
    // who has opted out. The text returned is the reason for a failure, empty on success.
    const std::string refused = TurnAutostartOn(commandLine);
    if (!refused.empty()) {
        std::fprintf(stderr, "kelvaro-autosave: %s\n", refused.c_str());
        return kExitFailed;
    }
    std::puts("kelvaro-autosave: every snapshot is kept from now on, and at each logon");
    // A running client took its options when it started, so new ones can't reach it; only the
    // command line for the next logon has changed.
    if (Running()) {
        std::puts("kelvaro-autosave: already running; the options given apply from the next logon");
        return kExitOk;
    }
    if (!StartDetached(commandLine)) {
        std::fprintf(stderr, "kelvaro-autosave: cannot start: %s\n",
                     SystemErrorText(static_cast<long>(GetLastError())).c_str());
        return kExitFailed;
    }
    return kExitOk;
}

int TurnOff() {
    // The opt-out comes first: if it fails, the running client is left as it is. After it,
    // StopRunning's result is the exit code, so a client that outlasts the wait makes the command
    // fail although autostart is already off.
    const std::string refused = TurnAutostartOff();
    if (!refused.empty()) {
        std::fprintf(stderr, "kelvaro-autosave: %s\n", refused.c_str());
        return kExitFailed;
    }
    std::puts(
        "kelvaro-autosave: snapshots are no longer kept for this user; the viewer shows them");
    return StopRunning();
}

// Global because a console control handler is passed no context. Serve sets it before it registers
// the handler.
HANDLE g_exitEvent = nullptr;

// Windows calls this on a thread of its own, so it only sets the event and leaves the
// unregistering to the thread in Serve. Returning TRUE on Ctrl+C keeps the default handler from
// ending the process before that is done.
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
    // The snapshot still in the raw file can be rescued, so it isn't counted as lost: of 3
    // interrupted saves 2 are lost when the raw file is unchanged, and all 3 when it has been
    // rewritten.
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
        // With no viewer to take it, the rescuable snapshot is lost as well, so the full count is
        // logged and not `lost`.
        log.Line(ended + ", and no viewer runs: " + std::to_string(interrupted.count) + " lost");
    }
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

std::string Describe(const Options& options, const std::string& folder) {
    std::string kind = ExtensionOf(options.format);
    if (options.format == ImageFileFormat::jpg) {
        kind += " (quality " + std::to_string(options.quality) + ")";
    }
    return "saving " + kind + " files named \"" + options.name + "\" into " + folder;
}

// Runs the client in this process until the exit event is set. The mutex is taken before the
// leftovers and the save mark are touched, so that a second start in the session can't disturb the
// saves of the first.
int Serve(const Options& options) {
    LogFile log("kelvaro-autosave", LogFilePath("autosave.log"));
    if (AutosaveOptedOut()) {
        log.Line(
            "not started: this user has turned keeping every snapshot off "
            "(kelvaro-autosave --autostart on turns it on again)");
        // Having opted out is no failure, so a start at logon that ends here reports success.
        return kExitOk;
    }
    // Asks to own the mutex from the start. When the name exists already the call still returns a
    // valid handle, but without ownership, and only GetLastError tells; no other call may come
    // between.
    const UniqueKernelHandle mutex(CreateMutexA(nullptr, TRUE, kInstanceMutex));
    if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) {
        std::fputs("kelvaro-autosave: already running in this session\n", stderr);
        return kExitFailed;
    }
    // Auto-reset and not signaled at first: each signal ends one wait. Created only once the mutex
    // is held, so that a --stop which finds the event can find the mutex too.
    const UniqueKernelHandle exit(CreateEventA(nullptr, FALSE, FALSE, kExitEvent));
    if (!exit) {
        log.Line("cannot create the exit event (system error " + std::to_string(GetLastError()) +
                 ")");
        return kExitFailed;
    }
    g_exitEvent = exit.Get();
    SetConsoleCtrlHandler(&OnConsoleControl, TRUE);

    const std::string folder = options.folder.empty() ? PicturesFolder() : options.folder;
    log.Line("started: " + Describe(options, folder) +
             (log.Path().empty() ? "" : "; log " + log.Path()));
    MakeSnapshotFolder(folder, log);
    RawSnapshotSaver saver(camera::kRawSnapshotPath, folder,
                           ImageFileType(options.format, options.quality), &Now, FreeBytesAt,
                           options.name);
    // Done before the client runs, so no file this process is still writing can be among those
    // removed.
    if (const int removed = saver.RemoveLeftovers()) {
        log.Line("removed " + std::to_string(removed) + " file(s) that cut-off saves left (*" +
                 RawSnapshotSaver::kTemporarySuffix + ")");
    }
    Win32Registry registry;
    Win32System system;
    Win32ClientSignals signals(exit.Get());
    // The mark's path is set before the mark is taken, and both come before the client runs;
    // otherwise a new save could replace the last run's mark unread.
    saver.MarkSavesAt(LogFilePath("autosave.saving"));
    HandInterruptedSaves(saver.TakeInterruptedSaves(), signals, log);
    SaveQueue queue(saver);
    // The icon goes before the mutex: --stop returns with it gone.
    {
        // The callback uses the log and the event by reference; both are declared outside this
        // block and so outlive the icon. It sets the event even when autostart can't be turned
        // off: the client ends now, but may start again at the next logon.
        TrayIcon tray(folder, options.quiet, [&log, &exit] {
            const std::string refused = TurnAutostartOff();
            log.Line(refused.empty()
                         ? "the owner stopped keeping every snapshot"
                         : "the owner stopped keeping every snapshot for now; " + refused);
            SetEvent(exit.Get());
        });
        // The client keeps references to what it is given, so all of that is declared before it
        // and destroyed after it.
        AutosaveClient client(registry, system, signals, saver, queue, log, &tray);
        client.Run();
    }
    log.Line("ended");
    // Released last, since StopRunning takes the free mutex as the sign that the client has
    // unregistered and ended.
    ReleaseMutex(mutex.Get());
    return kExitOk;
}

int Main(int argc, char** argv) {
    // Comes before parsing, so that the usage text and parse errors can reach the console the
    // program was started from.
    ConnectToConsole();
    ToolCommandLine line("kelvaro-autosave", kUsage);
    Options options;
    DefineOptions(line, options);
    // A value means that parsing has settled the run, and is its exit code; without one the
    // options are filled in.
    if (const std::optional<int> answered = line.Parse(argc, argv)) {
        return *answered;
    }
    if (!options.autostart.empty()) {
        return options.autostart == "on" ? TurnOn(options) : TurnOff();
    }
    return options.stop ? StopRunning() : Serve(options);
}

}  // namespace

int main(int argc, char** argv) {
    // A named object, because Main reads the argument array it holds until the program ends.
    Utf8Arguments arguments(argc, argv);
    return Main(arguments.Count(), arguments.Argv());
}
