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
// The bytes this user may still write on the folder's volume; nothing when
// the folder can't be asked about.
std::optional<uint64_t> FreeBytesAt(const std::string& folder);
