#include <shlobj.h>
#include <windows.h>

#include "LogFile.h"
#include "base/FileException.h"
#include "base/Win32Text.h"

namespace {

std::string LocalAppDataFolder() {
    wchar_t path[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path) !=
        S_OK) {
        return {};
    }
    return Utf8FromWide(path);
}

}  // namespace

std::string LogFilePath(const std::string& fileName) {
    const std::string appData = LocalAppDataFolder();
    if (appData.empty()) {
        return {};
    }
    try {
        CDiskFile::MakeFolder(appData + "\\Kelvaro");
    } catch (const CFileException&) {
        return {};
    }
    return appData + "\\Kelvaro\\" + fileName;
}
