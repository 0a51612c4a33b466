#pragma once

// What the system says about a file or a folder's volume without opening
// anything.

#include <cstdint>
#include <optional>
#include <string>

// A file's size and last write time (in the system's own units): two equal
// stamps mean the file was not rewritten in between.
struct FileStamp {
    uint64_t size = 0;
    int64_t writeTime = 0;
    bool operator==(const FileStamp& other) const {
        return size == other.size && writeTime == other.writeTime;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// Nothing when the file can't be asked about.
std::optional<FileStamp> StampOf(const std::string& path);

// A moment as the local clock showed it, and its offset from UTC at that
// moment (daylight saving included).
struct LocalMoment {
    int year = 0;
    int month = 0;  // 1 .. 12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int utcOffsetMinutes = 0;  // east of UTC positive
};
// The local moment of a write time (FileStamp's units), by the time zone's
// rules for that moment; nothing when the system can't convert it.
std::optional<LocalMoment> LocalMomentOf(int64_t writeTime);
// Sets the file's last write time (FileStamp's units); false when the
// system refused.
bool SetWriteTime(const std::string& path, int64_t writeTime);
// The bytes this user may still write on the folder's volume; nothing when
// the folder can't be asked about.
std::optional<uint64_t> FreeBytesAt(const std::string& folder);
