// kelvaro-stop: ends what Kelvaro runs in this session, for the installer's
// uninstall and upgrade: the viewer through its exit event (as the camera
// driver's own uninstaller does), the auto-saver through its --stop, which
// also unregisters it; then waits for those processes to end.
#include <windows.h>
// After windows.h.
#include <psapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/win32/Handles.h"
#include "base/win32/Process.h"
#include "monitor/CameraDriverInterface.h"
#include "program/CommandLineArguments.h"
#include "program/CommandLineConventions.h"
#include "program/Console.h"
#include "program/ProgramFolder.h"
#include "program/ToolCommandLine.h"

namespace {

constexpr DWORD kEndWaitMs = 20000;
const wchar_t* const kPrograms[] = {L"kelvaro.exe", L"kelvaro-autosave.exe"};

// The full path of a process's image, or "" when it can't be read.
std::wstring ImagePath(HANDLE process) {
    std::vector<wchar_t> path(32768);
    const DWORD length =
        GetModuleFileNameExW(process, nullptr, path.data(), static_cast<DWORD>(path.size()));
    return std::wstring(path.data(), length);
}

// One of our programs, by its full path: a stranger that merely shares a
// name is none of our business.
bool IsOurs(HANDLE process, const std::wstring& folder) {
    const std::wstring image = ImagePath(process);
    for (const wchar_t* program : kPrograms) {
        if (_wcsicmp(image.c_str(), (folder + program).c_str()) == 0) {
            return true;
        }
    }
    return false;
}

// The Kelvaro processes of this session started from this folder, opened
// to wait on.
std::vector<UniqueKernelHandle> OurProcesses() {
    const std::wstring folder = ProgramFolder();
    std::vector<UniqueKernelHandle> found;
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    const UniqueFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot.Get(), &entry); more;
         more = Process32Next(snapshot.Get(), &entry)) {
        DWORD theirs = 0;
        if (!ProcessIdToSessionId(entry.th32ProcessID, &theirs) || theirs != session) {
            continue;
        }
        UniqueKernelHandle process(OpenProcess(
            SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, entry.th32ProcessID));
        if (process && IsOurs(process.Get(), folder)) {
            found.push_back(std::move(process));
        }
    }
    return found;
}

// The auto-saver beside this program, if it was installed.
void StopAutosave() {
    const std::wstring exe = ProgramFolder() + L"kelvaro-autosave.exe";
    if (GetFileAttributesW(exe.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return;
    }
    if (const Started started = StartProgram(L"\"" + exe + L"\" --stop", CREATE_NO_WINDOW)) {
        WaitForSingleObject(started.process.process.Get(), kEndWaitMs);
    }
}

void StopViewer() {
    const UniqueKernelHandle exit(OpenEventA(EVENT_MODIFY_STATE, FALSE, camera::kExitEvent));
    if (exit) {
        SetEvent(exit.Get());
    }
}

const char kUsage[] =
    "usage: kelvaro-stop\n"
    "Ends the Kelvaro viewer and auto-saver of this session and waits for them.\n"
    "--help (-h) shows this usage; --version (-V) the version.\n";

int Main(int argc, char** argv) {
    ToolCommandLine line("kelvaro-stop", kUsage);
    if (const std::optional<int> answered = line.Parse(argc, argv)) {
        return *answered;
    }
    const std::vector<UniqueKernelHandle> running = OurProcesses();
    StopAutosave();
    StopViewer();
    for (const UniqueKernelHandle& process : running) {
        if (WaitForSingleObject(process.Get(), kEndWaitMs) != WAIT_OBJECT_0) {
            std::fputs("kelvaro-stop: a Kelvaro program did not end\n", stderr);
            return kExitFailed;
        }
    }
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    ConnectToConsole();
    Utf8Arguments arguments(argc, argv);
    return Main(arguments.Count(), arguments.Argv());
}
