#include "KnownFolders.h"

#include <shlobj.h>
#include <windows.h>

#include <optional>

#include "base/Win32Text.h"
#include "base/WindowsNames.h"

std::string DefaultSnapshotFolder() {
    wchar_t path[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_MYPICTURES | CSIDL_FLAG_CREATE, nullptr, 0, path) != S_OK) {
        return {};
    }
    return Utf8FromWide(path) + "\\Kelvaro";
}

// A full path stays as given: made full, it would lose what Windows can't
// use (a trailing space or dot), which the folder's check then refuses.
std::string AbsoluteFolder(const std::string& folder) {
    if (const std::optional<NameProblem> problem = CheckWindowsFolderPath(folder);
        !problem || problem->kind != NameProblem::Kind::kNotFullPath) {
        return folder;
    }
    const std::wstring given = WideFromUtf8(folder);
    const DWORD length = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (length == 0) {
        return folder;
    }
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(given.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length) {
        return folder;
    }
    full.resize(written);
    return Utf8FromWide(full);
}
