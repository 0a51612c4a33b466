#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What is at a path that a file is about to be saved to, and how the save
// must treat it so that it changes only the bytes the user asked for.
struct SaveTarget {
    enum Kind {
        missing,  // nothing there yet: a new file is made
        regular,  // a file on disk: replaced
        other,    // a device, FIFO or the like: written straight into
    };
    Kind kind = missing;
    // Where to write: the path itself, or where its symbolic links lead.
    std::string path;
    // No write permission bit at all (POSIX), or the read-only attribute.
    bool readOnly = false;
    // A regular file with further hard links, which must keep sharing it.
    bool linked = false;
    // POSIX permission bits and owner of a regular file, for its replacement.
    uint32_t mode = 0;
    uint32_t owner = 0;
    uint32_t group = 0;
};

// Looks at the path without changing anything; a path that can't be looked
// at counts as missing, and the open that follows reports why.
SaveTarget InspectSaveTarget(const std::string& path);

// Gives a new file the permission bits and, where the system lets us, the
// owner of the regular file that it is to replace. Best effort: a file that
// keeps the defaults is still a correct save.
void MatchPermissions(const SaveTarget& target, const std::string& replacementPath);

// The limits a file name must keep on this system.
struct PathLimits {
    size_t name;             // bytes of one path component
    size_t path;             // bytes of a whole path
    const char* separators;  // characters that end a folder's name
};
PathLimits SystemPathLimits();

// A temporary file's path beside `target`, ending in `.XXXXXXXX.tmp` (the
// tag in hex). The target's name is cut short where it must be so that the
// temporary name keeps the limits; raises CFileException (nameTooLong) when
// even the bare suffix doesn't fit.
std::string TemporaryPathFor(const std::string& target, uint32_t tag, const PathLimits& limits);
