/*
 * Asks the shell for a folder's path, creating a missing folder unless `evenIfMissing` skips that
 * check, and returns UTF-8.
 */
#include "KnownFolders.h"

#include <shlobj.h>

#include "Handles.h"
#include "WideText.h"

std::string KnownFolderPath(const GUID& folder, bool evenIfMissing) {
    UniqueCoTaskText path;
    const DWORD flags = evenIfMissing ? KF_FLAG_DONT_VERIFY : KF_FLAG_CREATE;
    if (FAILED(SHGetKnownFolderPath(folder, flags, nullptr, &path.Put())) || !path) {
        return {};
    }
    return Utf8FromWide(path.Get());
}
