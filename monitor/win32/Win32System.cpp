#include <windows.h>

#include <cstdio>

#include "Win32Platform.h"

PlatformVersion Win32System::GetVersion() {
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    // The manifest declares every system from Vista to Windows 10/11, so
    // GetVersionExA reports each truthfully (without it Windows 8 to 11 say
    // 6.2), and Windows 10 and 11 (10.0) pass the reconnect check's gate.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    GetVersionExA(&info);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    return {info.dwMajorVersion, info.dwMinorVersion, info.dwPlatformId};
}

// Without a console session (before Vista's services and logons settle, or
// on a server without one) every session may answer, as before.
bool Win32System::IsActiveConsoleSession() {
    const DWORD console = WTSGetActiveConsoleSessionId();
    DWORD own = 0;
    if (console == 0xFFFFFFFF || !ProcessIdToSessionId(GetCurrentProcessId(), &own)) {
        return true;
    }
    return own == console;
}

uint32_t Win32System::LastError() {
    return GetLastError();
}

void Win32System::Sleep(uint32_t milliseconds) {
    ::Sleep(milliseconds);
}

// GetTickCount wraps after 49.7 days; GetTickCount64 is missing before Vista.
uint64_t Win32System::NowMs() {
    const DWORD ticks = GetTickCount();
    if (ticks < m_lastTicks) {
        m_wraps += uint64_t{1} << 32;
    }
    m_lastTicks = ticks;
    return m_wraps + ticks;
}

void Win32System::Print(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

MonitorPlatform Win32MonitorPlatform(MessageLog& log) {
    static Win32Registry registry;
    static Win32AccessControl accessControl;
    static Win32Events events;
    static Win32ServiceControl services;
    static Win32System system;
    return {registry, accessControl, events, services, system, log};
}
