#include <windows.h>

#include "Handles.h"
#include "WideText.h"
#include "base/SaveTarget.h"

namespace {

// A handle that only asks about the file: no read or write access, so it
// opens whatever the sharing of others, and never a device's data.
HANDLE OpenForQuery(const std::string& path) {
    return CreateFileW(WideFromUtf8(path).c_str(), 0,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

SaveTarget InspectSaveTarget(const std::string& path) {
    SaveTarget target;
    target.path = path;
    const DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
    const UniqueFileHandle file(OpenForQuery(path));
    if (!file) {
        return target;
    }
    BY_HANDLE_FILE_INFORMATION info = {};
    const bool onDisk = GetFileType(file.Get()) == FILE_TYPE_DISK &&
                        GetFileInformationByHandle(file.Get(), &info) != FALSE &&
                        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    target.kind = onDisk ? SaveTarget::regular : SaveTarget::other;
    target.readOnly =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    target.linked = onDisk && info.nNumberOfLinks > 1;
    return target;
}

// A replacement made by MoveFileEx takes the security of its folder, as any
// new file does; attributes other than read-only (refused before) don't
// matter to a picture.
void MatchPermissions(const SaveTarget&, const std::string&) {}

PathLimits SystemPathLimits() {
    // The ANSI file functions take at most MAX_PATH characters with the NUL.
    return {255, MAX_PATH - 1, "\\/"};
}
