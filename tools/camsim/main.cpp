// camsim: plays the camera driver, a custom snapshot client and the
// processes that signal the viewer, against the real registry, file and
// named events. For end-to-end tests, demos and custom-client developers.
#include <windows.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/DiskFile.h"
#include "base/FileException.h"
#include "base/SystemErrorText.h"
#include "base/win32/Handles.h"
#include "base/win32/Registry.h"
#include "base/win32/WideText.h"
#include "image/RawSnapshotFormat.h"
#include "image/SnapshotFiles.h"
#include "image/SnapshotImage.h"
#include "image/TestCard.h"
#include "monitor/CameraDriverInterface.h"
#include "program/CommandLineArguments.h"
#include "program/CommandLineConventions.h"
#include "program/ToolCommandLine.h"

namespace {

const char kUsage[] =
    "usage: camsim [--view32] COMMAND [ARGS]\n"
    "\n"
    "  snap [FILE.raw] [--force]\n"
    "                         copy FILE.raw to C:\\VXRA862.RAW, once no reader holds it,\n"
    "                         and set SnapShotStatus to 3; a file the viewer would\n"
    "                         refuse is refused with the reason, unless --force.\n"
    "                         Without FILE.raw, the snapshot is a built-in 640 x 480\n"
    "                         test card\n"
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
    "Windows (WOW6432Node). COMMAND --help (-h) shows this usage; --version (-V)\n"
    "the version. Options take their value as --opt V or --opt=V.\n"
    "Values shown are numbers, or \"missing\". Exit 0 on success, 1 on failure\n"
    "or timeout, 2 on a usage error.\n";

// What the command line asked for; each command reads its own part.
struct Request {
    std::optional<DWORD> number;      // status, connect, wait-status
    std::optional<std::string> text;  // desc, client, signal; snap's file
    std::vector<std::string> files;   // burst, press
    bool force = false;
    DWORD timeout = 10000;
    DWORD after = 50;
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "camsim: %s\n", message.c_str());
    return kExitFailed;
}

// The system's words for the error, and its number.
std::string SystemMessage(DWORD error) {
    return SystemErrorInWords(static_cast<long>(error));
}

// KEY_WOW64_32KEY with --view32: the view a 32-bit viewer reads on 64-bit
// Windows, where this 64-bit program would otherwise write the native one.
REGSAM g_view = 0;

// The driver's keys, by the A calls with which the driver and the viewer
// name them.
UniqueHkey OpenKey(const std::string& path) {
    UniqueHkey key;
    registry::ansi::Open(HKEY_LOCAL_MACHINE, path.c_str(), KEY_ALL_ACCESS | g_view, key.Put());
    return key;
}

UniqueHkey CreateKey(const std::string& path) {
    UniqueHkey key;
    registry::ansi::Create(HKEY_LOCAL_MACHINE, path.c_str(), KEY_ALL_ACCESS | g_view, nullptr,
                           key.Put());
    return key;
}

bool ReadDword(const UniqueHkey& key, const char* name, DWORD& value) {
    DWORD size = sizeof value;
    DWORD type = 0;
    return registry::ansi::Query(key.Get(), name, &value, size, &type) == ERROR_SUCCESS &&
           type == REG_DWORD;
}

bool WriteDword(const UniqueHkey& key, const char* name, DWORD value) {
    return registry::ansi::WriteDword(key.Get(), name, value) == ERROR_SUCCESS;
}

std::string Shown(const UniqueHkey& key, const char* name) {
    DWORD value = 0;
    if (!key || !ReadDword(key, name, value)) {
        return "missing";
    }
    return std::to_string(value);
}

// show or set one DWORD value of the camera key
int CameraValue(const char* name, const Request& request) {
    if (!request.number) {
        std::printf("%s\n", Shown(OpenKey(camera::kCameraKey), name).c_str());
        return kExitOk;
    }
    const DWORD value = *request.number;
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
    if (!key ||
        registry::ansi::Query(key.Get(), camera::kDriverDesc, buffer, size) != ERROR_SUCCESS) {
        return false;
    }
    text = buffer;
    return true;
}

int Desc(const Request& request) {
    if (!request.text) {
        std::string text;
        std::printf("%s\n", ReadDriverDesc(text) ? text.c_str() : "missing");
        return kExitOk;
    }
    const UniqueHkey key = CreateKey(camera::kCameraKey);
    const std::string& text = *request.text;
    if (!key || registry::ansi::WriteText(key.Get(), camera::kDriverDesc, text) != ERROR_SUCCESS) {
        return Fail("cannot write DriverDesc");
    }
    return kExitOk;
}

int Client(const Request& request) {
    const std::string& action = *request.text;
    std::string desc;
    if (!ReadDriverDesc(desc)) {
        return Fail("the camera has no DriverDesc, so there is no client key (camsim desc TEXT)");
    }
    const std::string path = std::string(camera::kClientKeyPrefix) + desc;
    if (action == "show") {
        const UniqueHkey key = OpenKey(path);
        std::printf("key: HKLM\\%s%s\n", path.c_str(), key ? "" : " (missing)");
        std::printf("%s: %s\n", camera::kSnapshotCustomClient,
                    Shown(key, camera::kSnapshotCustomClient).c_str());
        std::printf("%s: %s\n", camera::kSnapshotStatus,
                    Shown(key, camera::kSnapshotStatus).c_str());
        return kExitOk;
    }
    const UniqueHkey key = CreateKey(path);
    if (!key || !WriteDword(key, camera::kSnapshotCustomClient, action == "on" ? 1 : 0)) {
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

int AnnounceNewSnapshot() {
    const UniqueHkey key = CreateKey(camera::kCameraKey);
    if (!key || !WriteDword(key, camera::kSnapShotStatus, camera::kStatusNewSnapshot)) {
        return Fail("cannot write SnapShotStatus");
    }
    return kExitOk;
}

// How long a driver waits for a reader of the raw file to let it go.
constexpr DWORD kHeldTimeout = 10000;

// What the driver does when the button is pressed: the picture into the raw
// file, then status 3. A reader may open the raw file between any wait for
// it and the write (the viewer shows a snapshot the auto-saver couldn't
// save), so a write it refuses is tried again until the reader lets go.
int Announce(const std::string& raw) {
    const DWORD start = GetTickCount();
    while (!CopyFileW(WideFromUtf8(raw).c_str(), WideFromUtf8(camera::kRawSnapshotPath).c_str(),
                      FALSE) ||
           !TouchRawFile()) {
        const DWORD error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION || GetTickCount() - start >= kHeldTimeout) {
            return Fail("cannot copy " + raw + " to " + camera::kRawSnapshotPath + ": " +
                        SystemMessage(error));
        }
        Sleep(1);
    }
    return AnnounceNewSnapshot();
}

// The built-in snapshot: the 640 x 480 test card, as an RGB24 raw file.
std::vector<uint8_t> TestCardRawFile() {
    constexpr int32_t kWidth = kEnlargeableWidth;
    constexpr int32_t kHeight = kEnlargeableHeight;
    const std::vector<uint8_t> rows = TestCardRows(kWidth, kHeight);
    const RawSnapshotHeader header = {
        static_cast<uint16_t>(kRawHeaderBytes), RAW_FORMAT_RGB24, 0,      kWidth, kHeight,
        static_cast<uint32_t>(rows.size()),     kWidth,           kHeight};
    std::vector<uint8_t> bytes(kRawHeaderBytes);
    EncodeRawSnapshotHeader(header, bytes.data());
    bytes.insert(bytes.end(), rows.begin(), rows.end());
    return bytes;
}

int AnnounceTestCard() {
    const std::vector<uint8_t> bytes = TestCardRawFile();
    const UniqueFileHandle file(CreateFileW(WideFromUtf8(camera::kRawSnapshotPath).c_str(),
                                            GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file ||
        !WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size()) {
        return Fail(std::string("cannot write the test card to ") + camera::kRawSnapshotPath +
                    ": " + SystemMessage(GetLastError()));
    }
    return AnnounceNewSnapshot();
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
int Snap(const Request& request) {
    try {
        const std::string refusal =
            request.force || !request.text ? std::string() : ViewerRefusal(*request.text);
        if (!refusal.empty()) {
            return Fail(refusal + "; the viewer would refuse it (--force snaps it anyway)");
        }
    } catch (const CFileException& e) {
        return Fail(e.what());
    }
    if (!WaitUntil(&RawFileFree, kHeldTimeout)) {
        return Fail(std::string(camera::kRawSnapshotPath) + " still held after " +
                    std::to_string(kHeldTimeout) + " ms");
    }
    return request.text ? Announce(*request.text) : AnnounceTestCard();
}

int Signal(const Request& request) {
    const std::string& which = *request.text;
    const char* name = which == "exit"      ? camera::kExitEvent
                       : which == "refresh" ? camera::kRefreshEvent
                                            : camera::kHideEvent;
    const UniqueKernelHandle event(OpenEventA(EVENT_MODIFY_STATE, FALSE, name));
    if (!event) {
        return Fail(std::string("no event \"") + name + "\": is the viewer running?");
    }
    const BOOL set = SetEvent(event.Get());
    return set ? kExitOk : Fail("SetEvent failed: " + SystemMessage(GetLastError()));
}

int WaitStatus(const Request& request) {
    const DWORD timeout = request.timeout;
    const std::string wanted = std::to_string(*request.number);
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
int Burst(const Request& request) {
    const std::vector<std::string>& files = request.files;
    const DWORD timeout = request.timeout;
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
int Press(const Request& request) {
    const std::vector<std::string>& files = request.files;
    for (size_t i = 0; i < files.size(); ++i) {
        if (i > 0) {
            if (!WaitUntil(&HandedOn, request.timeout)) {
                return Fail("snapshot " + std::to_string(i - 1) + " not handed on within " +
                            std::to_string(request.timeout) + " ms");
            }
            Sleep(request.after);
        }
        if (!WaitUntil(&RawFileFree, request.timeout)) {
            return Fail(std::string(camera::kRawSnapshotPath) + " still held after " +
                        std::to_string(request.timeout) + " ms");
        }
        const int announced = Announce(files[i]);
        if (announced != kExitOk) {
            return announced;
        }
    }
    return WaitUntilTaken(request.timeout) ? kExitOk
                                           : Fail("the last snapshot was not taken within " +
                                                  std::to_string(request.timeout) + " ms");
}

bool ViewerRunning() {
    return UniqueKernelHandle(OpenEventA(SYNCHRONIZE, FALSE, camera::kExitEvent)).IsValid();
}

int WaitViewer(const Request& request) {
    const DWORD timeout = request.timeout;
    const DWORD start = GetTickCount();
    while (!ViewerRunning()) {
        if (GetTickCount() - start >= timeout) {
            return Fail("no viewer within " + std::to_string(timeout) + " ms");
        }
        Sleep(20);
    }
    return kExitOk;
}

using Handler = int (*)(const Request&);

int SnapshotStatus(const Request& request) {
    return CameraValue(camera::kSnapShotStatus, request);
}

int UsbConnect(const Request& request) {
    return CameraValue(camera::kUsbConnectOk, request);
}

// A command of the line, and what runs it.
struct Command {
    const CLI::App* app;
    Handler run;
};

void AddTimeout(CLI::App& command, Request& request) {
    command.add_option("--timeout", request.timeout);
}

// Every command's arguments; all commands share the one usage.
std::vector<Command> DefineCommands(ToolCommandLine& line, Request& request) {
    CLI::App& snap = line.AddCommand("snap", kUsage);
    snap.add_option("FILE.raw", request.text);
    snap.add_flag("--force", request.force);
    CLI::App& status = line.AddCommand("status", kUsage);
    status.add_option("N", request.number);
    CLI::App& connect = line.AddCommand("connect", kUsage);
    connect.add_option("N", request.number);
    CLI::App& desc = line.AddCommand("desc", kUsage);
    desc.add_option("TEXT", request.text);
    CLI::App& client = line.AddCommand("client", kUsage);
    client.add_option("on|off|show", request.text)
        ->required()
        ->check(ToolCommandLine::OneOf({"on", "off", "show"}));
    CLI::App& signal = line.AddCommand("signal", kUsage);
    signal.add_option("exit|refresh|hide", request.text)
        ->required()
        ->check(ToolCommandLine::OneOf({"exit", "refresh", "hide"}));
    CLI::App& burst = line.AddCommand("burst", kUsage);
    burst.add_option("FILE.raw", request.files)->required();
    AddTimeout(burst, request);
    CLI::App& press = line.AddCommand("press", kUsage);
    press.add_option("FILE.raw", request.files)->required();
    press.add_option("--after", request.after);
    AddTimeout(press, request);
    CLI::App& waitStatus = line.AddCommand("wait-status", kUsage);
    waitStatus.add_option("N", request.number)->required();
    AddTimeout(waitStatus, request);
    CLI::App& waitViewer = line.AddCommand("wait-viewer", kUsage);
    AddTimeout(waitViewer, request);
    return {{&snap, Snap},
            {&status, SnapshotStatus},
            {&connect, UsbConnect},
            {&desc, Desc},
            {&client, Client},
            {&signal, Signal},
            {&burst, Burst},
            {&press, Press},
            {&waitStatus, WaitStatus},
            {&waitViewer, WaitViewer}};
}

int Main(int argc, char** argv) {
    // "camsim help" has always shown the usage too.
    if (argc == 2 && std::strcmp(argv[1], "help") == 0) {
        return AnswerHelp(kUsage);
    }
    ToolCommandLine line("camsim", kUsage);
    bool view32 = false;
    line.Tool().add_flag("--view32", view32);
    Request request;
    const std::vector<Command> commands = DefineCommands(line, request);
    if (const std::optional<int> answered = line.Parse(argc, argv)) {
        return *answered;
    }
    if (view32) {
        g_view = KEY_WOW64_32KEY;
    }
    for (const Command& command : commands) {
        if (command.app->parsed()) {
            return command.run(request);
        }
    }
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    Utf8Arguments arguments(argc, argv);
    return Main(arguments.Count(), arguments.Argv());
}
