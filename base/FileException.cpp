#include "FileException.h"

#include "SystemErrorText.h"

namespace {

const char* DescribeCause(CFileException::Cause cause) {
    switch (cause) {
        case CFileException::none:
            return "no error";
        case CFileException::fileNotFound:
            return "file not found";
        case CFileException::accessDenied:
            return "access denied";
        case CFileException::sharingViolation:
            return "in use by another process";
        case CFileException::notRegularFile:
            return "not a regular file";
        case CFileException::readOnlyFile:
            return "the file is read-only; it was left as it was";
        case CFileException::nameTooLong:
            return "the name is too long";
        case CFileException::badSeek:
            return "seek failed";
        case CFileException::hardIO:
            return "input/output error";
        case CFileException::endOfFile:
            return "unexpected end of file";
        case CFileException::diskFull:
            return "disk full";
        case CFileException::generic:
            break;
    }
    // Reached by generic and by a value outside the enum.
    return "file error";
}

std::string Describe(CFileException::Cause cause, long osError, const std::string& fileName) {
    std::string text = fileName.empty() ? std::string("file") : fileName;
    text += ": ";
    if (osError == 0) {
        return text + DescribeCause(cause);
    }
    return text + SystemErrorInWords(osError);
}

}  // namespace

// The base class is initialized before the members, so the text is made from the arguments and not
// from m_cause or m_osError.
CFileException::CFileException(Cause cause, long osError, const std::string& fileName)
    : std::runtime_error(Describe(cause, osError, fileName)), m_cause(cause), m_osError(osError) {}
