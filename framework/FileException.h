#pragma once

#include <stdexcept>
#include <string>

// Raised by every file object when the device or the operating system reports
// a failure. Callers that must not throw catch it and turn it into a code.
class CFileException : public std::runtime_error {
public:
    enum Cause {
        none,
        fileNotFound,
        accessDenied,
        badSeek,
        hardIO,
        endOfFile,
        diskFull,
        generic,
    };

    CFileException(Cause cause, long osError, const std::string& fileName);

    Cause GetCause() const { return m_cause; }

private:
    Cause m_cause;
};
