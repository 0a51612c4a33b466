/*
 * Cuts the executable's full path after its last backslash; if Windows gives no path, the result
 * is empty.
 */
#include <windows.h>

#include <vector>

#include "ProgramFolder.h"

std::wstring ProgramFolder() {
    std::vector<wchar_t> path(32768);
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    const std::wstring own(path.data(), length);
    return own.substr(0, own.find_last_of(L'\\') + 1);
}
