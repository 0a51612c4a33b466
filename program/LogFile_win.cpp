#include "LogFile.h"

#include <shlobj.h>
#include <windows.h>

#include "base/DiskFile.h"
#include "base/FileException.h"

namespace {

std::string KnownFolder(int csidl) {
    char path[MAX_PATH] = {};
    if (SHGetFolderPathA(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, 0, path) != S_OK) {
        return {};
    }
    return path;
}

}  // namespace

std::string LogFilePath(const std::string& fileName) {
    const std::string appData = KnownFolder(CSIDL_LOCAL_APPDATA);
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

LogFile::LogFile(const std::string& program, const std::string& path)
    : m_program(program),
      m_path(path),
      m_file(path.empty() ? nullptr : std::fopen(path.c_str(), "a")) {}

void LogFile::Line(const std::string& text) {
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u ", now.wYear, now.wMonth,
                  now.wDay, now.wHour, now.wMinute, now.wSecond);
    std::fprintf(stderr, "%s: %s\n", m_program.c_str(), text.c_str());
    std::fflush(stderr);
    if (m_file) {
        std::fprintf(m_file.get(), "%s%s\n", stamp, text.c_str());
        std::fflush(m_file.get());
    }
}
