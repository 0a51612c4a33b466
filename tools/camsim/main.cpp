// camsim: plays the camera driver, a custom snapshot client and the
// processes that signal the viewer, against the real registry, file and
// named events. For end-to-end tests, demos and custom-client developers.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/DiskFile.h"
#include "base/FileException.h"
#include "base/SystemErrorText.h"
#include "base/Win32Handles.h"
#include "base/Win32Text.h"
#include "image/SnapshotFiles.h"
#include "image/SnapshotImage.h"
#include "monitor/CameraDriverInterface.h"
#include "program/CommandLineArguments.h"
#include "program/CommandLineConventions.h"

namespace {

const char kUsage[] =
    "usage: camsim [--view32] COMMAND [ARGS]\n"
    "\n"
    "  snap FILE.raw [--force]\n"
    "                         copy FILE.raw to C:\\VXRA862.RAW, once no reader holds it,\n"
    "                         and set SnapShotStatus to 3; a file the viewer would\n"
    "                         refuse is refused with the reason, unless --force\n"
    "  status [N]             show or set the camera's SnapShotStatus\n"
    "  connect [N]            show or set the camera's USB_ConnectOk\n"
    "  desc [TEXT]            show or set the camera's DriverDesc\n"
    "  client on|off|show     register, unregister or show the custom snapshot client\n"
    "  signal exit|refresh|hide\n"
    "                         signal the viewer's named event\n"
    "  wait-status N [--timeout MS]\n"
    "                         wait until SnapShotStatus reads N (default 10000 ms)\n"
    "  burst FILE.raw... [--timeout MS]\n"
    "                         snap each file as soon as the one before is taken:\n"
    "                         handed on (status 2), read by a custom client (its\n"
    "                         SnapshotStatus no longer 1), and the raw file let go\n"
    "  press FILE.raw... [--after MS] [--timeout MS]\n"
    "                         snap each file MS ms (default 50) after the viewer\n"
    "                         handed the one before on (status 2), as a driver\n"
    "                         may, whether a custom client has read it or not;\n"
    "                         only a raw file still held open is waited for\n"
    "  wait-viewer [--timeout MS]\n"
    "                         wait until a viewer is running (its events exist)\n"
    "\n"
    "--view32 reads and writes the registry view of a 32-bit viewer on 64-bit\n"
    "Windows (WOW6432Node). camsim --version shows the version.\n"
    "Values shown are numbers, or \"missing\". Exit 0 on success, 1 on failure\n"
    "or timeout, 2 on a usage error.\n";

struct UsageError {
    std::string message;
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "camsim: %s\n", message.c_str());
    return kExitFailed;
}

// The system's words for the error, and its number.
std::string SystemMessage(DWORD error) {
    return SystemErrorText(static_cast<long>(error)) + " (system error " + std::to_string(error) +
           ")";
}

// KEY_WOW64_32KEY with --view32: the view a 32-bit viewer reads on 64-bit
// Windows, where this 64-bit program would otherwise write the native one.
REGSAM g_view = 0;

UniqueHkey OpenKey(const std::string& path) {
    UniqueHkey key;
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS | g_view, &key.Put());
    return key;
}

UniqueHkey CreateKey(const std::string& path) {
    UniqueHkey key;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                    KEY_ALL_ACCESS | g_view, nullptr, &key.Put(), nullptr);
    return key;
}

bool ReadDword(const UniqueHkey& key, const char* name, DWORD& value) {
    DWORD size = sizeof value;
    DWORD type = 0;
    return RegQueryValueExA(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&value),
                            &size) == ERROR_SUCCESS &&
           type == REG_DWORD;
}

bool WriteDword(const UniqueHkey& key, const char* name, DWORD value) {
    return RegSetValueExA(key.Get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof value) == ERROR_SUCCESS;
}

std::string Shown(const UniqueHkey& key, const char* name) {
    DWORD value = 0;
    if (!key || !ReadDword(key, name, value)) {
        return "missing";
    }
    return std::to_string(value);
}

DWORD ParseNumber(const std::string& text) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0') {
        throw UsageError{"not a number: " + text};
    }
    return static_cast<DWORD>(value);
}

// show or set one DWORD value of the camera key
int CameraValue(const char* name, const std::vector<std::string>& args) {
    if (args.empty()) {
        std::printf("%s\n", Shown(OpenKey(camera::kCameraKey), name).c_str());
        return kExitOk;
    }
    if (args.size() != 1) {
        throw UsageError{"expected at most one value"};
    }
    const DWORD value = ParseNumber(args[0]);
    const UniqueHkey key = CreateKey(camera::kCameraKey);
    if (!key || !WriteDword(key, name, value)) {
        return Fail(std::string("cannot write ") + name + " in HKLM\\" + camera::kCameraKey);
    }
    return kExitOk;
}

bool ReadDriverDesc(std::string& text) {
    const UniqueHkey key = OpenKey(camera::kCameraKey);
    char buffer[1024] = {};
    DWORD size = sizeof buffer - 1;
    if (!key || RegQueryValueExA(key.Get(), camera::kDriverDesc, nullptr, nullptr,
                                 reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS) {
        return false;
    }
    text = buffer;
    return true;
}

int Desc(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::string text;
        std::printf("%s\n", ReadDriverDesc(text) ? text.c_str() : "missing");
        return kExitOk;
    }
    if (args.size() != 1) {
        throw UsageError{"expected at most one text"};
    }
    const UniqueHkey key = CreateKey(camera::kCameraKey);
    const std::string& text = args[0];
    if (!key || RegSetValueExA(key.Get(), camera::kDriverDesc, 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(text.c_str()),
                               static_cast<DWORD>(text.size() + 1)) != ERROR_SUCCESS) {
        return Fail("cannot write DriverDesc");
    }
    return kExitOk;
}

int Client(const std::vector<std::string>& args) {
    if (args.size() != 1 || (args[0] != "on" && args[0] != "off" && args[0] != "show")) {
        throw UsageError{"client takes on, off or show"};
    }
    std::string desc;
    if (!ReadDriverDesc(desc)) {
        return Fail("the camera has no DriverDesc, so there is no client key (camsim desc TEXT)");
    }
    const std::string path = std::string(camera::kClientKeyPrefix) + desc;
    if (args[0] == "show") {
        const UniqueHkey key = OpenKey(path);
        std::printf("key: HKLM\\%s%s\n", path.c_str(), key ? "" : " (missing)");
        std::printf("%s: %s\n", camera::kSnapshotCustomClient,
                    Shown(key, camera::kSnapshotCustomClient).c_str());
        std::printf("%s: %s\n", camera::kSnapshotStatus,
                    Shown(key, camera::kSnapshotStatus).c_str());
        return kExitOk;
    }
    const UniqueHkey key = CreateKey(path);
    if (!key || !WriteDword(key, camera::kSnapshotCustomClient, args[0] == "on" ? 1 : 0)) {
        return Fail("cannot write the client key HKLM\\" + path);
    }
    return kExitOk;
}

// The driver writes a new raw file: its write time is now, not the one
// CopyFile carries over from the source (a client may tell snapshots apart
// by it).
bool TouchRawFile() {
    const UniqueFileHandle file(CreateFileW(WideFromUtf8(camera::kRawSnapshotPath).c_str(),
                                            FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    return file && SetFileTime(file.Get(), nullptr, nullptr, &now);
}

// What the driver does when the button is pressed: the picture into the raw
// file, then status 3.
int Announce(const std::string& raw) {
    if (!CopyFileW(WideFromUtf8(raw).c_str(), WideFromUtf8(camera::kRawSnapshotPath).c_str(),
                   FALSE) ||
        !TouchRawFile()) {
        return Fail("cannot copy " + raw + " to " + camera::kRawSnapshotPath + ": " +
                    SystemMessage(GetLastError()));
    }
    const UniqueHkey key = CreateKey(camera::kCameraKey);
    if (!key || !WriteDword(key, camera::kSnapShotStatus, camera::kStatusNewSnapshot)) {
        return Fail("cannot write SnapShotStatus");
    }
    return kExitOk;
}

// The snapshot is taken: handed on (camera status 2) and, when a custom
// client took it, done with (client status no longer 1).
bool SnapshotTaken() {
    DWORD status = 0;
    if (!ReadDword(OpenKey(camera::kCameraKey), camera::kSnapShotStatus, status) ||
        status != camera::kStatusHandedOn) {
        return false;
    }
    std::string desc;
    DWORD client = 0;
    return !ReadDriverDesc(desc) ||
           !ReadDword(OpenKey(std::string(camera::kClientKeyPrefix) + desc),
                      camera::kSnapshotStatus, client) ||
           client != camera::kClientSnapshotReady;
}

// No program holds the raw file open for reading any more: a driver would
// only now be able to write it again. Asked with a write open that lets
// others read, so a reader that shares no writing shows itself.
bool RawFileFree() {
    const UniqueFileHandle file(CreateFileW(WideFromUtf8(camera::kRawSnapshotPath).c_str(),
                                            GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                            nullptr));
    return file || GetLastError() != ERROR_SHARING_VIOLATION;
}

// Polls `done` every millisecond for up to `timeout`.
bool WaitUntil(bool (*done)(), DWORD timeout) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start >= timeout) {
            return false;
        }
        Sleep(1);
    }
    return true;
}

// Taken: answered, and read by whoever it was handed to.
bool WaitUntilTaken(DWORD timeout) {
    return WaitUntil([] { return SnapshotTaken() && RawFileFree(); }, timeout);
}

// Why the viewer would refuse the file, or nothing when it would show it.
// Raises CFileException when the file can't be read at all.
std::string ViewerRefusal(const std::string& path) {
    CDiskFile file(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
    CSnapshotImage image({640, 480});
    const SnapshotFileResult loaded = LoadRawSnapshot(image, file, path);
    return loaded.Ok() ? std::string() : loaded.reason;
}

// The file is checked as the viewer will load it, unless --force (to test
// the viewer's refusals); and a driver can't write the raw file while a
// reader holds it, so the snap waits until it is let go.
int Snap(const std::vector<std::string>& args) {
    const bool force = args.size() == 2 && args[1] == "--force";
    if (args.size() != 1 && !force) {
        throw UsageError{"snap takes one raw file, and --force"};
    }
    try {
        const std::string refusal = force ? std::string() : ViewerRefusal(args[0]);
        if (!refusal.empty()) {
            return Fail(refusal + "; the viewer would refuse it (--force snaps it anyway)");
        }
    } catch (const CFileException& e) {
        return Fail(e.what());
    }
    constexpr DWORD kHeldTimeout = 10000;
    if (!WaitUntil(&RawFileFree, kHeldTimeout)) {
        return Fail(std::string(camera::kRawSnapshotPath) + " still held after " +
                    std::to_string(kHeldTimeout) + " ms");
    }
    return Announce(args[0]);
}

int Signal(const std::vector<std::string>& args) {
    const char* name = nullptr;
    if (args.size() == 1) {
        if (args[0] == "exit") {
            name = camera::kExitEvent;
        } else if (args[0] == "refresh") {
            name = camera::kRefreshEvent;
        } else if (args[0] == "hide") {
            name = camera::kHideEvent;
        }
    }
    if (name == nullptr) {
        throw UsageError{"signal takes exit, refresh or hide"};
    }
    const UniqueKernelHandle event(OpenEventA(EVENT_MODIFY_STATE, FALSE, name));
    if (!event) {
        return Fail(std::string("no event \"") + name + "\": is the viewer running?");
    }
    const BOOL set = SetEvent(event.Get());
    return set ? kExitOk : Fail("SetEvent failed: " + SystemMessage(GetLastError()));
}

// The timeout of a wait-* command, and what is left of its arguments; also
// the pause of press.
struct Timing {
    DWORD timeout = 10000;
    DWORD after = 50;
};

Timing TakeTiming(const std::vector<std::string>& args, std::vector<std::string>& positional,
                  bool withAfter = false) {
    Timing timing;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--timeout" && i + 1 < args.size()) {
            timing.timeout = ParseNumber(args[++i]);
        } else if (withAfter && args[i] == "--after" && i + 1 < args.size()) {
            timing.after = ParseNumber(args[++i]);
        } else {
            positional.push_back(args[i]);
        }
    }
    return timing;
}

DWORD TakeTimeout(const std::vector<std::string>& args, std::vector<std::string>& positional) {
    return TakeTiming(args, positional).timeout;
}

int WaitStatus(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    const DWORD timeout = TakeTimeout(args, positional);
    if (positional.size() != 1) {
        throw UsageError{"wait-status takes one status value"};
    }
    const std::string wanted = std::to_string(ParseNumber(positional[0]));
    const DWORD start = GetTickCount();
    for (;;) {
        if (Shown(OpenKey(camera::kCameraKey), camera::kSnapShotStatus) == wanted) {
            return kExitOk;
        }
        if (GetTickCount() - start >= timeout) {
            return Fail("SnapShotStatus did not become " + wanted + " within " +
                        std::to_string(timeout) + " ms");
        }
        Sleep(20);
    }
}

// Presses the button once per file, each time as soon as the snapshot
// before has been taken, as a driver does when the button is pressed fast.
int Burst(const std::vector<std::string>& args) {
    std::vector<std::string> files;
    const DWORD timeout = TakeTimeout(args, files);
    if (files.empty()) {
        throw UsageError{"burst takes one or more raw files"};
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (!WaitUntilTaken(timeout)) {
            return Fail("snapshot " + std::to_string(i) + " not taken within " +
                        std::to_string(timeout) + " ms");
        }
        const int announced = Announce(files[i]);
        if (announced != kExitOk) {
            return announced;
        }
    }
    return WaitUntilTaken(timeout)
               ? kExitOk
               : Fail("the last snapshot was not taken within " + std::to_string(timeout) + " ms");
}

bool HandedOn() {
    DWORD status = 0;
    return ReadDword(OpenKey(camera::kCameraKey), camera::kSnapShotStatus, status) &&
           status == camera::kStatusHandedOn;
}

// A driver whose button is pressed again and again: each next picture
// follows the viewer's answer by a fixed pause, not the client's read.
int Press(const std::vector<std::string>& args) {
    std::vector<std::string> files;
    const Timing timing = TakeTiming(args, files, true);
    if (files.empty()) {
        throw UsageError{"press takes one or more raw files"};
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (i > 0) {
            if (!WaitUntil(&HandedOn, timing.timeout)) {
                return Fail("snapshot " + std::to_string(i - 1) + " not handed on within " +
                            std::to_string(timing.timeout) + " ms");
            }
            Sleep(timing.after);
        }
        if (!WaitUntil(&RawFileFree, timing.timeout)) {
            return Fail(std::string(camera::kRawSnapshotPath) + " still held after " +
                        std::to_string(timing.timeout) + " ms");
        }
        const int announced = Announce(files[i]);
        if (announced != kExitOk) {
            return announced;
        }
    }
    return WaitUntilTaken(timing.timeout) ? kExitOk
                                          : Fail("the last snapshot was not taken within " +
                                                 std::to_string(timing.timeout) + " ms");
}

bool ViewerRunning() {
    return UniqueKernelHandle(OpenEventA(SYNCHRONIZE, FALSE, camera::kExitEvent)).IsValid();
}

int WaitViewer(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    const DWORD timeout = TakeTimeout(args, positional);
    if (!positional.empty()) {
        throw UsageError{"wait-viewer takes only --timeout"};
    }
    const DWORD start = GetTickCount();
    while (!ViewerRunning()) {
        if (GetTickCount() - start >= timeout) {
            return Fail("no viewer within " + std::to_string(timeout) + " ms");
        }
        Sleep(20);
    }
    return kExitOk;
}

int Run(const std::string& command, const std::vector<std::string>& args) {
    if (command == "snap") {
        return Snap(args);
    }
    if (command == "status") {
        return CameraValue(camera::kSnapShotStatus, args);
    }
    if (command == "connect") {
        return CameraValue(camera::kUsbConnectOk, args);
    }
    if (command == "desc") {
        return Desc(args);
    }
    if (command == "client") {
        return Client(args);
    }
    if (command == "burst") {
        return Burst(args);
    }
    if (command == "press") {
        return Press(args);
    }
    if (command == "signal") {
        return Signal(args);
    }
    if (command == "wait-status") {
        return WaitStatus(args);
    }
    if (command == "wait-viewer") {
        return WaitViewer(args);
    }
    throw UsageError{"unknown command '" + command + "'"};
}

int Main(int argc, char** argv) {
    if (AnswerVersion(argc, argv, "camsim")) {
        return kExitOk;
    }
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--view32") == 0) {
        g_view = KEY_WOW64_32KEY;
        first = 2;
    }
    if (argc <= first) {
        return RefuseUsage("camsim", "no command given");
    }
    const std::string command = argv[first];
    const std::vector<std::string> args(argv + first + 1, argv + argc);
    if (command == "--help" || command == "-h" || command == "help" ||
        (args.size() == 1 && args[0] == "--help")) {
        return AnswerHelp(kUsage);
    }
    try {
        return Run(command, args);
    } catch (const UsageError& e) {
        return RefuseUsage("camsim", e.message);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Utf8Arguments arguments(argc, argv);
    return Main(arguments.Count(), arguments.Argv());
}
