#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "DiskFile.h"
#include "FileException.h"
#include "FolderLevels.h"

namespace {

constexpr intptr_t kClosed = -1;

// EEXIST counts as accessDenied, which is what modeCreateNew gives for a name already taken.
// Errors not listed become generic, with the errno still in the exception.
CFileException::Cause CauseOf(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return CFileException::fileNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case EEXIST:
        case EISDIR:
            return CFileException::accessDenied;
        case ENOSPC:
            return CFileException::diskFull;
        case EIO:
            return CFileException::hardIO;
        default:
            return CFileException::generic;
    }
}

[[noreturn]] void ThrowErrno(const std::string& path) {
    // Copied first, before building the exception can change errno. Call this directly after the
    // failed call, or restore errno as FlushFolderOf does.
    const int error = errno;
    throw CFileException(CauseOf(error), error, path);
}

int OpenFlagsOf(unsigned flags) {
    int oflags = O_RDONLY;
    if (flags & CFile::modeReadWrite) {
        oflags = O_RDWR;
    } else if (flags & CFile::modeWrite) {
        oflags = O_WRONLY;
    }
    // O_EXCL makes the open fail on an existing file. Otherwise modeWrite with modeCreate gives
    // O_WRONLY, O_CREAT and O_TRUNC, and modeNoTruncate keeps the old bytes. O_CLOEXEC keeps the
    // descriptor out of programs started later.
    if (flags & CDiskFile::modeCreateNew) {
        oflags |= O_CREAT | O_EXCL;
    } else if (flags & CFile::modeCreate) {
        oflags |= (flags & CFile::modeNoTruncate) ? O_CREAT : O_CREAT | O_TRUNC;
    }
    return oflags | O_CLOEXEC;
}

// A moved name is on the disk once its folder is: the folder is synced too.
// File systems that can't sync a folder (EINVAL) keep their names anyway.
void FlushFolderOf(const std::string& path) {
    // "a.bmp" gives ".", "/a.bmp" gives "/", and "/snaps/a.bmp" gives "/snaps".
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        ThrowErrno(folder);
    }
    const int synced = ::fsync(fd);
    // Saved because close may overwrite errno before it is examined.
    const int error = errno;
    ::close(fd);
    if (synced != 0 && error != EINVAL) {
        errno = error;
        ThrowErrno(folder);
    }
}

}  // namespace

// Only regular files are read. A FIFO or device is refused before it is
// opened (opening a FIFO for reading blocks until a writer comes, and opening
// may have effects on a device); the open itself doesn't block, and the open
// file is checked again in case the path changed in between.
CDiskFile::CDiskFile(const std::string& path, unsigned flags) : m_strPath(path), m_hFile(kClosed) {
    const bool reading = OpensForReading(flags);
    struct stat info {};
    // A failed stat is not reported here: the open below fails for the same path and gives the
    // reason.
    if (reading && ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        throw CFileException(CFileException::notRegularFile, 0, path);
    }
    const int fd = ::open(path.c_str(), OpenFlagsOf(flags) | (reading ? O_NONBLOCK : 0), 0666);
    if (fd < 0) {
        ThrowErrno(path);
    }
    // The descriptor is closed by hand before the throw, since the destructor doesn't run for an
    // object whose constructor throws. For writing, only a folder is refused.
    if (::fstat(fd, &info) == 0 && (reading ? !S_ISREG(info.st_mode) : S_ISDIR(info.st_mode))) {
        ::close(fd);
        throw CFileException(CFileException::notRegularFile, 0, path);
    }
    // O_NONBLOCK was wanted for the open alone; reads afterwards block as usual.
    if (reading) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    m_hFile = fd;
}

CDiskFile::~CDiskFile() {
    if (m_hFile != kClosed) {
        ::close(static_cast<int>(m_hFile));
    }
}

// Returns fewer bytes than asked only at the end of the file, and 0 when already there. A read cut
// off by a signal is tried again.
uint32_t CDiskFile::Read(void* buffer, uint32_t count) {
    uint32_t total = 0;
    while (total < count) {
        const ssize_t n =
            ::read(static_cast<int>(m_hFile), static_cast<char*>(buffer) + total, count - total);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowErrno(m_strPath);
        }
        if (n == 0) {
            break;
        }
        total += static_cast<uint32_t>(n);
    }
    return total;
}

void CDiskFile::Write(const void* buffer, uint32_t count) {
    uint32_t total = 0;
    while (total < count) {
        // The system may take only part: if 60 of 100 bytes go out, the next call starts at byte
        // 60 with 40 left.
        const ssize_t n = ::write(static_cast<int>(m_hFile),
                                  static_cast<const char*>(buffer) + total, count - total);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowErrno(m_strPath);
        }
        total += static_cast<uint32_t>(n);
    }
}

uint64_t CDiskFile::Seek(int64_t offset, unsigned from) {
    // Any value other than current or end counts from the start of the file.
    const int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    const off_t position = ::lseek(static_cast<int>(m_hFile), offset, whence);
    if (position < 0) {
        const int error = errno;
        throw CFileException(CFileException::badSeek, error, m_strPath);
    }
    return static_cast<uint64_t>(position);
}

uint64_t CDiskFile::GetLength() const {
    struct stat info {};
    if (::fstat(static_cast<int>(m_hFile), &info) != 0) {
        ThrowErrno(m_strPath);
    }
    return static_cast<uint64_t>(info.st_size);
}

void CDiskFile::Close() {
    if (m_hFile == kClosed) {
        return;
    }
    const int fd = static_cast<int>(m_hFile);
    // Marked closed before the call, so that after a failed close the destructor doesn't close the
    // same number again, which may by then belong to another file. A second Close does nothing.
    m_hFile = kClosed;
    if (::close(fd) != 0) {
        ThrowErrno(m_strPath);
    }
}

void CDiskFile::Flush() {
    if (::fsync(static_cast<int>(m_hFile)) != 0) {
        ThrowErrno(m_strPath);
    }
}

void CDiskFile::Rename(const std::string& from, const std::string& to) {
    // Both names must be on one file system, or rename fails. Errors name the target, not the
    // source.
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        ThrowErrno(to);
    }
    FlushFolderOf(to);
}

// A hard link fails when the name is taken, where rename would replace it.
bool CDiskFile::MoveIfFree(const std::string& from, const std::string& to) {
    // Testing the name and taking it are one step, so of two processes that want the same name
    // only one gets it.
    if (::link(from.c_str(), to.c_str()) != 0) {
        if (errno == EEXIST) {
            return false;
        }
        ThrowErrno(to);
    }
    ::unlink(from.c_str());
    FlushFolderOf(to);
    return true;
}

// Each missing level is made, from the top.
void CDiskFile::MakeFolder(const std::string& path) {
    for (const std::string& level : FolderLevels(path)) {
        struct stat info = {};
        if (::stat(level.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) {
                throw CFileException(CFileException::notRegularFile, ENOTDIR, level);
            }
            continue;
        }
        if (::mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) {
            ThrowErrno(level);
        }
    }
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        throw CFileException(CFileException::notRegularFile, ENOTDIR, path);
    }
}

bool CDiskFile::Remove(const std::string& path) noexcept {
    // A file that was already missing gives false too.
    return ::unlink(path.c_str()) == 0;
}
