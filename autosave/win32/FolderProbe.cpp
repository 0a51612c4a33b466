/*
 * Walks a path from its root downwards and stops at the first level that settles the answer. A
 * level that exists as a folder passes on to the next; a file or an error gives the refusal.
 */
#include "FolderProbe.h"

#include <windows.h>

#include "base/FolderLevels.h"
#include "base/SystemErrorText.h"
#include "base/win32/WideText.h"

namespace {

std::string InWords(const std::string& level, DWORD error) {
    return level + ": " + SystemErrorInWords(static_cast<long>(error));
}

}  // namespace

std::string FolderRefusal(const std::string& folder) {
    const std::vector<std::string> levels = FolderLevels(folder);
    for (size_t i = 0; i < levels.size(); ++i) {
        // A root is asked for with its separator, as a share's answers.
        const bool root = i == 0;
        const std::string& level = levels[i];
        // For a drive, "C:" alone would mean the current folder on it, while "C:\" is its root.
        const std::wstring asked =
            WideFromUtf8(root && level.back() != '\\' ? level + "\\" : level);
        const DWORD attributes = GetFileAttributesW(asked.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                return "'" + level + "' is a file, not a folder";
            }
            continue;
        }
        const DWORD error = GetLastError();
        // The level above was found to be a folder in the previous turn, so this one can be
        // missing. A missing root can't be made and is refused.
        if (!root && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)) {
            return {};  // made when the auto-saver starts
        }
        return InWords(level, error);
    }
    return {};
}
