#include <windows.h>

#include <optional>
#include <vector>

#include "Handles.h"
#include "WideText.h"
#include "base/DiskFile.h"
#include "base/FileException.h"
#include "base/FolderLevels.h"

namespace {

// INVALID_HANDLE_VALUE, which is not a constant expression.
constexpr intptr_t kClosed = -1;

HANDLE AsHandle(intptr_t value) {
    return reinterpret_cast<HANDLE>(value);
}

CFileException::Cause CauseOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
            return CFileException::fileNotFound;
        case ERROR_SHARING_VIOLATION:
            return CFileException::sharingViolation;
        case ERROR_ACCESS_DENIED:
        case ERROR_LOCK_VIOLATION:
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return CFileException::accessDenied;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return CFileException::diskFull;
        case ERROR_NEGATIVE_SEEK:
        case ERROR_SEEK:
            return CFileException::badSeek;
        default:
            return CFileException::generic;
    }
}

[[noreturn]] void ThrowLastError(const std::string& path) {
    const DWORD error = GetLastError();
    throw CFileException(CauseOf(error), static_cast<long>(error), path);
}

DWORD AccessOf(unsigned flags) {
    if (flags & CFile::modeReadWrite) {
        return GENERIC_READ | GENERIC_WRITE;
    }
    return (flags & CFile::modeWrite) ? GENERIC_WRITE : GENERIC_READ;
}

DWORD ShareOf(unsigned flags) {
    return (flags & CFile::shareDenyWrite) ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE;
}

DWORD DispositionOf(unsigned flags) {
    if (flags & CDiskFile::modeCreateNew) {
        return CREATE_NEW;
    }
    if (flags & CFile::modeCreate) {
        return (flags & CFile::modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    }
    return OPEN_EXISTING;
}

}  // namespace

// Only files on disk are read: a folder is refused before the open, a device
// or pipe right after it.
CDiskFile::CDiskFile(const std::string& path, unsigned flags) : m_strPath(path), m_hFile(kClosed) {
    const bool reading = OpensForReading(flags);
    const DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
    if (reading && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        throw CFileException(CFileException::notRegularFile, 0, path);
    }
    UniqueFileHandle file(CreateFileW(WideFromUtf8(path).c_str(), AccessOf(flags), ShareOf(flags),
                                      nullptr, DispositionOf(flags), FILE_ATTRIBUTE_NORMAL,
                                      nullptr));
    if (!file) {
        ThrowLastError(path);
    }
    if (reading && GetFileType(file.Get()) != FILE_TYPE_DISK) {
        throw CFileException(CFileException::notRegularFile, 0, path);
    }
    m_hFile = reinterpret_cast<intptr_t>(file.Release());
}

CDiskFile::~CDiskFile() {
    if (m_hFile != kClosed) {
        CloseHandle(AsHandle(m_hFile));
    }
}

uint32_t CDiskFile::Read(void* buffer, uint32_t count) {
    DWORD read = 0;
    if (!ReadFile(AsHandle(m_hFile), buffer, count, &read, nullptr)) {
        ThrowLastError(m_strPath);
    }
    return read;
}

void CDiskFile::Write(const void* buffer, uint32_t count) {
    DWORD written = 0;
    if (!WriteFile(AsHandle(m_hFile), buffer, count, &written, nullptr)) {
        ThrowLastError(m_strPath);
    }
    if (written != count) {
        throw CFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strPath);
    }
}

uint64_t CDiskFile::Seek(int64_t offset, unsigned from) {
    const DWORD method = from == current ? FILE_CURRENT : from == end ? FILE_END : FILE_BEGIN;
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER position;
    if (!SetFilePointerEx(AsHandle(m_hFile), distance, &position, method)) {
        const DWORD error = GetLastError();
        throw CFileException(CFileException::badSeek, static_cast<long>(error), m_strPath);
    }
    return static_cast<uint64_t>(position.QuadPart);
}

uint64_t CDiskFile::GetLength() const {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(AsHandle(m_hFile), &size)) {
        ThrowLastError(m_strPath);
    }
    return static_cast<uint64_t>(size.QuadPart);
}

void CDiskFile::Close() {
    if (m_hFile == kClosed) {
        return;
    }
    const HANDLE file = AsHandle(m_hFile);
    m_hFile = kClosed;
    if (!CloseHandle(file)) {
        ThrowLastError(m_strPath);
    }
}

void CDiskFile::Flush() {
    if (!FlushFileBuffers(AsHandle(m_hFile))) {
        ThrowLastError(m_strPath);
    }
}

// MOVEFILE_WRITE_THROUGH returns once the move is on the disk; the moved
// file's bytes were flushed before.
void CDiskFile::Rename(const std::string& from, const std::string& to) {
    if (!MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ThrowLastError(to);
    }
}

bool CDiskFile::MoveIfFree(const std::string& from, const std::string& to) {
    if (MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
        return false;
    }
    SetLastError(error);
    ThrowLastError(to);
}

// Each missing level is made, from the top. A level that can't be made is
// passed while one below it remains (a share's root answers no attributes,
// nor can it be made), and the first refusal is the one raised when the
// last level can't be made for want of a level above it.
void CDiskFile::MakeFolder(const std::string& path) {
    std::optional<CFileException> firstRefusal;
    for (const std::string& name : FolderLevels(path)) {
        const std::wstring level = WideFromUtf8(name);
        const DWORD attributes = GetFileAttributesW(level.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                throw CFileException(CFileException::notRegularFile, ERROR_DIRECTORY, name);
            }
            continue;
        }
        if (!CreateDirectoryW(level.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS &&
            !firstRefusal) {
            const DWORD error = GetLastError();
            firstRefusal.emplace(CauseOf(error), static_cast<long>(error), name);
        }
    }
    const DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES && firstRefusal) {
        throw *firstRefusal;
    }
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        throw CFileException(CFileException::notRegularFile, ERROR_DIRECTORY, path);
    }
}

bool CDiskFile::Remove(const std::string& path) noexcept {
    return DeleteFileW(WideFromUtf8(path).c_str()) != FALSE;
}
