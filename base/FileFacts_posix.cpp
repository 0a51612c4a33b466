#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <ctime>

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

namespace {

constexpr int64_t kNanosecondsPerSecond = 1000000000;

}  // namespace

std::optional<LocalMoment> LocalMomentOf(int64_t writeTime) {
    const int64_t seconds = writeTime >= 0 ? writeTime / kNanosecondsPerSecond
                                           : -((-writeTime - 1) / kNanosecondsPerSecond) - 1;
    const int64_t nanoseconds = writeTime - seconds * kNanosecondsPerSecond;
    const time_t when = static_cast<time_t>(seconds);
    struct tm local = {};
    if (localtime_r(&when, &local) == nullptr) {
        return std::nullopt;
    }
    return LocalMoment{local.tm_year + 1900,
                       local.tm_mon + 1,
                       local.tm_mday,
                       local.tm_hour,
                       local.tm_min,
                       local.tm_sec,
                       static_cast<int>(nanoseconds / 1000000),
                       static_cast<int>(local.tm_gmtoff / 60)};
}

bool SetWriteTime(const std::string& path, int64_t writeTime) {
    struct timespec times[2] = {};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(writeTime / kNanosecondsPerSecond);
    times[1].tv_nsec = static_cast<long>(writeTime % kNanosecondsPerSecond);
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}
