/*
 * Builds a temporary name by cutting the target's last component to fit and adding a tagged
 * suffix; the folder part is kept whole.
 */
#include "SaveTarget.h"

#include <algorithm>
#include <cstdio>

#include "FileException.h"

std::string TemporaryPathFor(const std::string& target, uint32_t tag, const PathLimits& limits) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(tag));
    const size_t suffixLength = sizeof ".00000000.tmp" - 1;

    const size_t cut = target.find_last_of(limits.separators);
    const size_t nameStart = cut == std::string::npos ? 0 : cut + 1;
    const size_t pathRoom = limits.path > nameStart ? limits.path - nameStart : 0;
    const size_t room = std::min(limits.name, pathRoom);
    if (room < suffixLength) {
        throw CFileException(CFileException::nameTooLong, 0, target);
    }
    // The suffix takes 13 bytes, so a limit of 255 keeps at most 242 of the name, or fewer where
    // the whole path is the tighter limit.
    const size_t kept = std::min(target.size() - nameStart, room - suffixLength);
    return target.substr(0, nameStart + kept) + suffix;
}
