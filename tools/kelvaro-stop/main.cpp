// kelvaro-stop: ends what Kelvaro runs in this session, for the installer's
// uninstall and upgrade: the viewer through its exit event (as the camera
// driver's own uninstaller does), the auto-saver through its --stop, which
// also unregisters it; then waits for those processes to end.
#include <windows.h>
// After windows.h.
#include <tlhelp32.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/Win32Handles.h"
#include "monitor/CameraDriverInterface.h"
#include "program/CommandLineConventions.h"

namespace {

constexpr DWORD kEndWaitMs = 20000;
const char* const kPrograms[] = {"kelvaro.exe", "kelvaro-autosave.exe"};

// The Kelvaro processes of this session, opened to wait on.
std::vector<UniqueKernelHandle> OurProcesses() {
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
        for (const char* program : kPrograms) {
            if (_stricmp(entry.szExeFile, program) == 0) {
                UniqueKernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID));
                if (process) {
                    found.push_back(std::move(process));
                }
            }
        }
    }
    return found;
}

// The auto-saver beside this program, if it was installed.
std::string AutosavePath() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    folder.erase(folder.find_last_of('\\') + 1);
    return folder + "kelvaro-autosave.exe";
}

void StopAutosave() {
    const std::string exe = AutosavePath();
    if (GetFileAttributesA(exe.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return;
    }
    std::string command = "\"" + exe + "\" --stop";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                       nullptr, &startup, &info)) {
        WaitForSingleObject(info.hProcess, kEndWaitMs);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
}

void StopViewer() {
    const UniqueKernelHandle exit(OpenEventA(EVENT_MODIFY_STATE, FALSE, camera::kExitEvent));
    if (exit) {
        SetEvent(exit.Get());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (AnswerVersion(argc, argv, "kelvaro-stop")) {
        return kExitOk;
    }
    if (argc > 1) {
        std::fputs(
            "usage: kelvaro-stop [--version]\n"
            "Ends the Kelvaro viewer and auto-saver of this session and waits for them.\n",
            std::strcmp(argv[1], "--help") == 0 ? stdout : stderr);
        return std::strcmp(argv[1], "--help") == 0 ? kExitOk : kExitUsage;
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
