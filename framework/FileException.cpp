/*
 * Builds the message of a file error once, at construction, and hands it to std::runtime_error for
 * what(). The cause is also kept as a value, so callers can branch on it without reading the text.
 */
#include "FileException.h"

namespace {

const char* DescribeCause(CFileException::Cause cause) {
    switch (cause) {
        case CFileException::none:
            return "no error";
        case CFileException::fileNotFound:
            return "file not found";
        case CFileException::accessDenied:
            return "access denied";
        case CFileException::badSeek:
            return "seek failed";
        case CFileException::hardIO:
            return "input/output error";
        case CFileException::endOfFile:
            return "unexpected end of file";
        case CFileException::diskFull:
            return "disk full";
        case CFileException::generic:
            // Shares the fallback text below with values outside the enumeration.
            break;
    }
    return "file error";
}

// For example, diskFull with system error 112 on "a.raw" gives "a.raw: disk full (system error
// 112)"; a zero error drops the parenthesis.
std::string Describe(CFileException::Cause cause, long osError, const std::string& fileName) {
    std::string text = fileName.empty() ? std::string("file") : fileName;
    text += ": ";
    text += DescribeCause(cause);
    if (osError != 0) {
        text += " (system error " + std::to_string(osError) + ")";
    }
    return text;
}

}  // namespace

CFileException::CFileException(Cause cause, long osError, const std::string& fileName)
    : std::runtime_error(Describe(cause, osError, fileName)), m_cause(cause) {}
