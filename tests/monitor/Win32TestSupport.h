#pragma once

// Helpers for the tests against the real Win32 API under Wine.

#include <windows.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "monitor/SnapshotMonitor.h"
#include "monitor/win32/Win32Platform.h"

// A path given by the build (a Unix path under Wine) in Windows form.
std::string WindowsPathFromEnvironment(const char* variable);

// Starts a command line; the process handle, or null.
HANDLE StartProcess(const std::string& commandLine);
// Runs a command line to its end (at most 60 s); its exit code, or -1.
int RunProcess(const std::string& commandLine);

// Deletes a key under HKLM that has no subkeys; missing is fine.
// The registry view the tests read and write HKLM\SOFTWARE through: the
// native one, or with KELVARO_REGISTRY_VIEW=32 the view a 32-bit program
// sees on 64-bit Windows (KEY_WOW64_32KEY), for driving a 32-bit viewer.
REGSAM TestRegistryView();
void DeleteLocalMachineKey(const std::string& path);

void SetLocalMachineDword(const std::string& path, const char* name, DWORD value);
void SetLocalMachineString(const std::string& path, const char* name, const std::string& text);
// The DWORD, or `missing` when it can't be read.
DWORD GetLocalMachineDword(const std::string& path, const char* name, DWORD missing);

bool IsSignalled(HANDLE event);

// A window's class name ("Button", "#32770").
std::string ClassOf(HWND window);
// A window's children, a dialog's controls, in their order (Tab's).
std::vector<HWND> ChildWindows(HWND parent);

// The key as Windows gives it to a standard user where it is read-only (the
// machine's Run key, say), for the test's length: readable by Users, and
// writable by SYSTEM alone, so that a test (Wine runs each as an
// administrator) meets what a standard user meets. Wine keeps the list
// while its server runs; the list the key had comes back at the end.
class ReadOnlyKey {
public:
    ReadOnlyKey(HKEY root, const char* path);
    ~ReadOnlyKey();
    ReadOnlyKey(const ReadOnlyKey&) = delete;
    ReadOnlyKey& operator=(const ReadOnlyKey&) = delete;

    bool Restricted() const { return m_restricted; }

private:
    HKEY m_key = nullptr;
    std::vector<BYTE> m_list;
    bool m_restricted = false;
};

// Polls `done` every 10 ms for up to `timeoutMs`.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000);

// The monitor's messages, written to standard error with the tests' output.
MessageLog& TestConsoleLog();

// The monitor on the real platform, with a viewer that only logs (the
// monitor thread and the test thread both read the log).
class RealMonitor : public CSnapshotMonitor {
public:
    RealMonitor() : CSnapshotMonitor(Win32MonitorPlatform(TestConsoleLog())) {}

    int ShowSnapshot() override {
        Log("ShowSnapshot");
        return 1;
    }
    void HideViewer() override { Log("HideViewer"); }
    void PostCloseRequest() override {
        Log(m_bClosing ? "PostClose after closing" : "PostClose before closing");
    }
    void ReleaseInstance() override { Log("ReleaseInstance"); }

    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    bool Called(const std::string& call);

    void SetEvents(HANDLE exitEvent, HANDLE refreshEvent, HANDLE hideEvent) {
        m_hExitEvent = exitEvent;
        m_hRefreshEvent = refreshEvent;
        m_hHideEvent = hideEvent;
    }
    void SetDriverDesc(const std::string& text);
    const char* DriverDesc() const { return m_pszDriverDesc.get(); }

    using CSnapshotMonitor::m_bRestartPending;
    using CSnapshotMonitor::m_nLastConnectState;

private:
    void Log(const std::string& call) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
    }

    std::mutex m_mutex;
    std::vector<std::string> m_calls;
};
