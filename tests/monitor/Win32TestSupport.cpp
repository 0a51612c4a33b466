#include "Win32TestSupport.h"

// After windows.h.
#include <sddl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

std::string WindowsPathFromEnvironment(const char* variable) {
    const char* value = std::getenv(variable);
    std::string path = value ? value : "";
    if (!path.empty() && path[0] == '/') {
        // Wine maps drive Z: to the Unix root, so /home/x becomes Z:\home\x once the slashes are
        // turned. An unset variable stays an empty path, which the caller can test for.
        path = "Z:" + path;
    }
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

HANDLE StartProcess(const std::string& commandLine) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // Wine's process creation has been seen to fail once in a long run, with
    // nothing wrong in the program started: try a second time, and say why.
    for (int attempt = 1;; ++attempt) {
        // CreateProcessA takes a writable buffer, so each attempt gets a new copy of the command
        // line.
        std::string line = commandLine;
        if (CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                           &startup, &process)) {
            break;
        }
        std::fprintf(stderr, "CreateProcessA %s: error %lu\n", commandLine.c_str(), GetLastError());
        if (attempt == 2) {
            return nullptr;
        }
        Sleep(500);
    }
    // Only the process handle is passed on, and the caller has to close it.
    CloseHandle(process.hThread);
    return process.hProcess;
}

int RunProcess(const std::string& commandLine) {
    const HANDLE process = StartProcess(commandLine);
    if (process == nullptr) {
        return -1;
    }
    // Stays -1 if the wait times out, the same result as for a process that didn't start.
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process, 60000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process, &code);
    }
    CloseHandle(process);
    return static_cast<int>(code);
}

REGSAM TestRegistryView() {
    const char* view = std::getenv("KELVARO_REGISTRY_VIEW");
    return view != nullptr && std::string(view) == "32" ? KEY_WOW64_32KEY : 0;
}

// Through the parent, opened in the view under test: RegDeleteKeyExA, which
// takes a view, is newer than the Windows this program targets.
void DeleteLocalMachineKey(const std::string& path) {
    const size_t slash = path.rfind('\\');
    HKEY parent = HKEY_LOCAL_MACHINE;
    // For A\B\C this opens A\B and then deletes C from it. If the parent can't be opened there is
    // nothing to delete. Without a backslash the parent stays HKLM itself, a predefined handle
    // that isn't closed below.
    if (slash != std::string::npos &&
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.substr(0, slash).c_str(), 0,
                      KEY_ALL_ACCESS | TestRegistryView(), &parent) != ERROR_SUCCESS) {
        return;
    }
    RegDeleteKeyA(parent, slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1);
    if (parent != HKEY_LOCAL_MACHINE) {
        RegCloseKey(parent);
    }
}

namespace {

HKEY CreateLocalMachineKey(const std::string& path) {
    HKEY key = nullptr;
    // Creates missing keys along the path, or opens the existing key with its other values intact.
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                    KEY_ALL_ACCESS | TestRegistryView(), nullptr, &key, nullptr);
    return key;
}

}  // namespace

void SetLocalMachineDword(const std::string& path, const char* name, DWORD value) {
    const HKEY key = CreateLocalMachineKey(path);
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

void SetLocalMachineString(const std::string& path, const char* name, const std::string& text) {
    const HKEY key = CreateLocalMachineKey(path);
    // The size of a REG_SZ value includes the terminating null, hence the + 1.
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
}

DWORD GetLocalMachineDword(const std::string& path, const char* name, DWORD missing) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | TestRegistryView(), &key) !=
        ERROR_SUCCESS) {
        return missing;
    }
    DWORD value = 0;
    DWORD size = sizeof value;
    const LONG result =
        RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // A value larger than a DWORD makes the query fail for lack of room, so it too counts as
    // missing.
    return result == ERROR_SUCCESS ? value : missing;
}

bool IsSignalled(HANDLE event) {
    // The zero timeout makes this a check without waiting. On an auto-reset event, a true result
    // also resets it.
    return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::vector<HWND> ChildWindows(HWND parent) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the deadline, so it gets at least one try even with a timeout
    // of 0.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool RealMonitor::Called(const std::string& call) {
    // Calls returns a copy made under the lock, so the search is undisturbed by the monitor thread
    // adding entries.
    const std::vector<std::string> calls = Calls();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

void RealMonitor::SetDriverDesc(const std::string& text) {
    m_pszDriverDesc = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(m_pszDriverDesc.get(), text.c_str(), text.size() + 1);
}

MessageLog& TestConsoleLog() {
    class ConsoleLog : public MessageLog {
    public:
        void Line(const std::string& text) override {
            std::fprintf(stderr, "monitor: %s\n", text.c_str());
        }
    };
    // Built on first use and kept until the program ends, so it outlives the monitors that tests
    // create locally.
    static ConsoleLog log;
    return log;
}

ReadOnlyKey::ReadOnlyKey(HKEY root, const char* path) {
    RegOpenKeyExA(root, path, 0, READ_CONTROL | WRITE_DAC, &m_key);
    DWORD size = 0;
    RegGetKeySecurity(m_key, DACL_SECURITY_INFORMATION, nullptr, &size);
    m_list.resize(size);
    PSECURITY_DESCRIPTOR readOnly = nullptr;
    m_restricted = size != 0 &&
                   RegGetKeySecurity(m_key, DACL_SECURITY_INFORMATION, m_list.data(), &size) ==
                       ERROR_SUCCESS &&
                   ConvertStringSecurityDescriptorToSecurityDescriptorA(
                       "D:P(A;;KR;;;BU)(A;;KA;;;SY)", SDDL_REVISION_1, &readOnly, nullptr) &&
                   RegSetKeySecurity(m_key, DACL_SECURITY_INFORMATION, readOnly) == ERROR_SUCCESS;
    LocalFree(readOnly);
}

ReadOnlyKey::~ReadOnlyKey() {
    if (m_restricted) {
        RegSetKeySecurity(m_key, DACL_SECURITY_INFORMATION, m_list.data());
    }
    RegCloseKey(m_key);
}
