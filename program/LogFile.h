#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "MessageLog.h"
#include "base/DiskFile.h"

// A program's log: each message goes to the console the program was started
// from, if any, after the program's name, and is appended to its log file
// after the local time. The file grows to about kRotateBytes; then it
// becomes the one older file (NAME.old.log beside NAME.log) and a new one
// starts. Lines may come from several threads. A file that can't be written
// costs the file's lines only: the console still gets them.
class LogFile : public MessageLog {
public:
    static constexpr uint64_t kRotateBytes = 1024 * 1024;

    // "YYYY-MM-DD HH:MM:SS" of now, in local time.
    using Clock = std::function<std::string()>;

    // An empty path keeps no file (when the folder can't be had).
    LogFile(const std::string& program, const std::string& path, Clock clock = LocalTimeText);

    void Line(const std::string& text) override;

    const std::string& Path() const { return m_path; }
    // Where the previous file goes when this one is full.
    static std::string OlderPath(const std::string& path);
    static std::string LocalTimeText();

private:
    void Append(const std::string& line);
    void Open();

    const std::string m_program;
    const std::string m_path;
    const Clock m_clock;
    std::mutex m_mutex;
    std::unique_ptr<CDiskFile> m_file;
    uint64_t m_bytes = 0;
};

// "%LOCALAPPDATA%\Kelvaro\<fileName>", its folder made when missing; empty
// when there is no such folder.
std::string LogFilePath(const std::string& fileName);

// "%ProgramData%\Kelvaro\<fileName>", for what runs elevated or as the
// system. The folder is made with a list that lets only SYSTEM and
// Administrators write in it; one that is there already must be no link
// and be owned by either of them (or by this process's own user), or any
// user could have placed it to steer the writes. Empty when there is no
// such folder.
std::string MachineLogFilePath(const std::string& fileName);
