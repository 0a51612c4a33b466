#pragma once

#include <stdexcept>
#include <string>

// Raised by every file object when the device or the operating system reports
// a failure. Callers that must not throw catch it and turn it into a code.
// Its text names the file and the cause, in the system's own words where the
// system gave an error number: "C:\x.raw: The process cannot access the file
// because it is being used by another process (system error 32)".
class CFileException : public std::runtime_error {
public:
    enum Cause {
        none,
        fileNotFound,
        accessDenied,
        sharingViolation,  // another process holds the file
        notRegularFile,    // a folder, device, pipe or FIFO where a file was expected
        readOnlyFile,      // a save target marked read-only
        nameTooLong,
        badSeek,
        hardIO,
        endOfFile,
        diskFull,
        generic,
    };

    // osError: errno on POSIX, GetLastError on Windows; 0 for none.
    CFileException(Cause cause, long osError, const std::string& fileName);

    Cause GetCause() const { return m_cause; }
    long GetOsError() const { return m_osError; }

private:
    Cause m_cause;
    long m_osError;
};
