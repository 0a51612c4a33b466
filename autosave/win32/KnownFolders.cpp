#include "KnownFolders.h"

#include <windows.h>

#include <optional>

#include "base/WindowsNames.h"
#include "base/win32/KnownFolders.h"
#include "base/win32/WideText.h"

// Where Windows says the Pictures folder is, whether or not it is there
// now: one redirected to a drive that is gone is then named by the log's
// "cannot make the snapshot folder", not hidden.
std::string DefaultSnapshotFolder() {
    const std::string pictures = KnownFolderPath(FOLDERID_Pictures, true);
    return pictures.empty() ? pictures : pictures + "\\Kelvaro";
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
