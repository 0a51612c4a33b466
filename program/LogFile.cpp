/*
 * Writes each message to standard error, then appends it with a time to the log file, which is
 * opened at the first line that needs it. Line holds the mutex throughout, so Append and Open may
 * use m_file and m_bytes without locking. A file error drops the open file, and the next line
 * opens it anew.
 */
#include "LogFile.h"

#include <cstdio>
#include <ctime>

#include "base/FileException.h"

LogFile::LogFile(const std::string& program, const std::string& path, Clock clock)
    : m_program(program), m_path(path), m_clock(std::move(clock)) {}

std::string LogFile::OlderPath(const std::string& path) {
    const std::string extension = ".log";
    // "a.log" gives "a.old.log" and "a.txt" gives "a.txt.old.log"; a bare ".log" doesn't count as
    // an extension and gives ".log.old.log".
    const bool hasExtension =
        path.size() > extension.size() &&
        path.compare(path.size() - extension.size(), extension.size(), extension) == 0;
    const std::string stem = hasExtension ? path.substr(0, path.size() - extension.size()) : path;
    return stem + ".old.log";
}

std::string LogFile::LocalTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
#if defined(_WIN32)
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

void LogFile::Line(const std::string& text) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    std::fprintf(stderr, "%s: %s\n", m_program.c_str(), text.c_str());
    std::fflush(stderr);
    if (!m_path.empty()) {
        Append(m_clock() + " " + text + "\n");
    }
}

void LogFile::Append(const std::string& line) {
    try {
        if (!m_file) {
            Open();
        }
        // Another process may have written since: its lines stay.
        m_bytes = m_file->Seek(0, CFile::end);
        // With 1048500 bytes written, a line of 100 would pass 1048576 and starts a new file. An
        // empty file takes a line of any length, since rotating it would gain no room.
        if (m_bytes > 0 && m_bytes + line.size() > kRotateBytes) {
            // Closed first, so that this process doesn't hold the file open while it is renamed.
            m_file.reset();
            CDiskFile::Rename(m_path, OlderPath(m_path));
            Open();
        }
        m_file->Write(line.data(), static_cast<uint32_t>(line.size()));
        m_bytes += line.size();
    } catch (const CFileException&) {
        // Tried again with the next line: the folder may come back.
        m_file.reset();
    }
}

void LogFile::Open() {
    m_file = std::make_unique<CDiskFile>(
        m_path, CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate);
    m_bytes = m_file->Seek(0, CFile::end);
}
