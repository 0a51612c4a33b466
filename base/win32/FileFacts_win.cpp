/*
 * Answers questions about files and disks through Win32, with write times kept as one signed
 * 64-bit count of 100 ns ticks. FileTimeOf splits that count for the calls that want a FILETIME,
 * and StampOf and Ticks join the halves again. The three queries give nullopt when Windows
 * refuses, and SetWriteTime gives false.
 */
#include <windows.h>

#include "Handles.h"
#include "WideText.h"
#include "base/FileFacts.h"

namespace {

FILETIME FileTimeOf(int64_t writeTime) {
    const auto bits = static_cast<uint64_t>(writeTime);
    // The low half comes first in FILETIME: 0x100000002 becomes low 2, high 1.
    return {static_cast<DWORD>(bits), static_cast<DWORD>(bits >> 32)};
}

int64_t Ticks(const SYSTEMTIME& time) {
    FILETIME file = {};
    SystemTimeToFileTime(&time, &file);
    return static_cast<int64_t>((uint64_t{file.dwHighDateTime} << 32) | file.dwLowDateTime);
}

constexpr int64_t kTicksPerMinute = 600000000;  // of 100 ns

}  // namespace

std::optional<FileStamp> StampOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(WideFromUtf8(path).c_str(), GetFileExInfoStandard, &data)) {
        return std::nullopt;
    }
    return FileStamp{(uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow,
                     static_cast<int64_t>((uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                                          data.ftLastWriteTime.dwLowDateTime)};
}

std::optional<uint64_t> FreeBytesAt(const std::string& folder) {
    ULARGE_INTEGER available = {};
    // The first result counts what the caller may use, so a disk quota can make it less than the
    // disk's free space.
    if (!GetDiskFreeSpaceExW(WideFromUtf8(folder).c_str(), &available, nullptr, nullptr)) {
        return std::nullopt;
    }
    return available.QuadPart;
}

// The zone's rules for the moment itself, not today's: a winter snapshot
// read in summer keeps its winter offset.
std::optional<LocalMoment> LocalMomentOf(int64_t writeTime) {
    const FILETIME file = FileTimeOf(writeTime);
    SYSTEMTIME utc = {};
    SYSTEMTIME local = {};
    if (!FileTimeToSystemTime(&file, &utc) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
        return std::nullopt;
    }
    // Ticks reads both times as if they were UTC, so their difference is the zone's offset: 14:00
    // local against 12:00 UTC is 72000000000 ticks, or 120 minutes. West of UTC it is negative.
    const int64_t offset = (Ticks(local) - Ticks(utc)) / kTicksPerMinute;
    return LocalMoment{local.wYear,   local.wMonth,  local.wDay,          local.wHour,
                       local.wMinute, local.wSecond, local.wMilliseconds, static_cast<int>(offset)};
}

bool SetWriteTime(const std::string& path, int64_t writeTime) {
    // Backup semantics let the path be a folder too.
    const UniqueFileHandle file(CreateFileW(WideFromUtf8(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                            FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    const FILETIME time = FileTimeOf(writeTime);
    // The null times leave creation and last access as they were.
    return file && SetFileTime(file.Get(), nullptr, nullptr, &time) != 0;
}
