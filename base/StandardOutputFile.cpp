/*
 * Passes writes on to stdout and counts the bytes, while reading and seeking are refused because
 * the stream only goes forward.
 */
#include "StandardOutputFile.h"

#include <cerrno>
#include <cstdio>

#include "FileException.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace {

const char kName[] = "standard output";

[[noreturn]] void Raise(CFileException::Cause cause) {
    throw CFileException(cause, errno, kName);
}

}  // namespace

CStandardOutputFile::CStandardOutputFile() {
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY);  // no CR inserted before LF bytes
#endif
}

uint32_t CStandardOutputFile::Read(void*, uint32_t) {
    throw CFileException(CFileException::accessDenied, 0, kName);
}

void CStandardOutputFile::Write(const void* buffer, uint32_t count) {
    // fwrite need not set errno, so an old number is cleared; if it stays 0, the exception uses
    // the cause's own words.
    errno = 0;
    if (std::fwrite(buffer, 1, count, stdout) != count) {
        Raise(CFileException::hardIO);
    }
    m_nWritten += count;
}

uint64_t CStandardOutputFile::Seek(int64_t, unsigned) {
    throw CFileException(CFileException::badSeek, 0, kName);
}

uint64_t CStandardOutputFile::GetLength() const {
    // The bytes accepted so far by complete writes, some of which may still be in the buffer.
    return m_nWritten;
}

// Only flushes: stdout belongs to the process and stays open.
void CStandardOutputFile::Close() {
    errno = 0;
    if (std::fflush(stdout) != 0) {
        Raise(CFileException::hardIO);
    }
}
