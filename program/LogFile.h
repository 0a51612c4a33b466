#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "MessageLog.h"

// A program's messages, each stamped with the local time: written to the
// console it was started from, if any, after the program's name, and
// appended to its log file.
class LogFile : public MessageLog {
public:
    // An empty path keeps no file (when the folder can't be had).
    LogFile(const std::string& program, const std::string& path);

    void Line(const std::string& text) override;

    const std::string& Path() const { return m_path; }

private:
    struct CloseFile {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    std::string m_program;
    std::string m_path;
    std::unique_ptr<std::FILE, CloseFile> m_file;
};

// "%LOCALAPPDATA%\Kelvaro\<fileName>", its folder made when missing; empty
// when there is no such folder.
std::string LogFilePath(const std::string& fileName);
