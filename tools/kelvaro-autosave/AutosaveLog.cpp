/*
 * Finds a place for the log under the user's local application data and writes each message to
 * stderr and, when a log file is open, to that file too, stamped with the local time.
 */
#include "AutosaveLog.h"

#include <shlobj.h>
#include <windows.h>

#include "framework/DiskFile.h"
#include "framework/FileException.h"

namespace {

std::string KnownFolder(int csidl) {
    char path[MAX_PATH] = {};
    if (SHGetFolderPathA(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, 0, path) != S_OK) {
        return {};
    }
    return path;
}

}  // namespace

std::string DefaultLogPath() {
    const std::string appData = KnownFolder(CSIDL_LOCAL_APPDATA);
    if (appData.empty()) {
        return {};
    }
    try {
        CDiskFile::MakeFolder(appData + "\\Kelvaro");
    } catch (const CFileException&) {
        return {};
    }
    return appData + "\\Kelvaro\\autosave.log";
}

// A failed fopen leaves m_file null just as an empty path does, and Line then writes to stderr
// alone. Append mode keeps the lines of earlier runs.
AutosaveLog::AutosaveLog(const std::string& path)
    : m_path(path), m_file(path.empty() ? nullptr : std::fopen(path.c_str(), "a")) {}

void AutosaveLog::Line(const std::string& text) {
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u ", now.wYear, now.wMonth,
                  now.wDay, now.wHour, now.wMinute, now.wSecond);
    std::fprintf(stderr, "kelvaro-autosave: %s\n", text.c_str());
    std::fflush(stderr);
    if (m_file) {
        std::fprintf(m_file.get(), "%s%s\n", stamp, text.c_str());
        // Flushed line by line, so that a crash loses no message already written.
        std::fflush(m_file.get());
    }
}
