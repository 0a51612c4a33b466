/*
 * Adjusts and queries the token of the running process: one function switches a privilege on, the
 * other tells whether the token is elevated. Both get the token from ProcessToken, which gives an
 * empty handle on failure.
 */
#include "Privileges.h"

#include <windows.h>

#include "base/win32/Handles.h"

namespace {

UniqueKernelHandle ProcessToken(DWORD access) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), access, &token)) {
        return {};
    }
    return UniqueKernelHandle(token);
}

}  // namespace

// The privilege stays on for the whole process afterwards, as nothing here switches it off again.
long EnablePrivilege(const wchar_t* name) {
    const UniqueKernelHandle token = ProcessToken(TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY);
    if (!token) {
        return static_cast<long>(GetLastError());
    }
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid) ||
        !AdjustTokenPrivileges(token.Get(), FALSE, &privileges, 0, nullptr, nullptr)) {
        return static_cast<long>(GetLastError());
    }
    // Success may still mean that the token lacks it.
    const DWORD error = GetLastError();
    return error == ERROR_NOT_ALL_ASSIGNED ? static_cast<long>(error) : 0;
}

// A token that can't be opened or queried counts as not elevated.
bool RunsElevated() {
    const UniqueKernelHandle token = ProcessToken(TOKEN_QUERY);
    TOKEN_ELEVATION elevation = {};
    DWORD size = sizeof elevation;
    return token &&
           GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof elevation, &size) &&
           elevation.TokenIsElevated != 0;
}
