/*
 * Answers both questions with a single stat or statvfs call, and any failure becomes an empty
 * optional.
 */
#include <sys/stat.h>
#include <sys/statvfs.h>

#include "FileFacts.h"

std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat info = {};
    if (stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    // Nanoseconds in one number: 2 s and 5 ns give 2000000005.
    return FileStamp{static_cast<uint64_t>(info.st_size),
                     static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

std::optional<uint64_t> FreeBytesAt(const std::string& folder) {
    struct statvfs volume = {};
    if (statvfs(folder.c_str(), &volume) != 0) {
        return std::nullopt;
    }
    // f_bavail leaves out blocks reserved for root.
    return static_cast<uint64_t>(volume.f_bavail) * volume.f_frsize;
}
