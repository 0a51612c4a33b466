#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "ClientSignals.h"

// The client's messages, each stamped with the local time: written to the
// console it was started from, if any, and appended to its log file.
class AutosaveLog : public ClientLog {
public:
    // An empty path keeps no file (when the folder can't be had).
    explicit AutosaveLog(const std::string& path);

    void Line(const std::string& text) override;

    const std::string& Path() const { return m_path; }

private:
    struct CloseFile {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    std::string m_path;
    std::unique_ptr<std::FILE, CloseFile> m_file;
};

// "%LOCALAPPDATA%\Kelvaro\autosave.log", its folder made when missing; empty
// when there is no such folder.
std::string DefaultLogPath();
