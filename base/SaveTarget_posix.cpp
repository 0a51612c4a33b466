#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "SaveTarget.h"

namespace {

// As many links as the kernel follows before it gives up (ELOOP).
constexpr int kMaxLinkHops = 40;

std::string FolderOf(const std::string& path) {
    const size_t cut = path.rfind('/');
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// Follows symbolic links to the path they end at, which may not exist yet.
std::string FollowLinks(std::string path) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        std::string link(static_cast<size_t>(info.st_size) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), &link[0], link.size());
        if (length < 0 || static_cast<size_t>(length) >= link.size()) {
            return path;
        }
        link.resize(static_cast<size_t>(length));
        path = link[0] == '/' ? link : FolderOf(path) + link;
    }
    return path;
}

}  // namespace

SaveTarget InspectSaveTarget(const std::string& path) {
    SaveTarget target;
    target.path = FollowLinks(path);
    struct stat info {};
    if (::stat(target.path.c_str(), &info) != 0) {
        return target;
    }
    target.kind = S_ISREG(info.st_mode) ? SaveTarget::regular : SaveTarget::other;
    target.readOnly = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    target.linked = target.kind == SaveTarget::regular && info.st_nlink > 1;
    target.mode = info.st_mode & 07777;
    target.owner = info.st_uid;
    target.group = info.st_gid;
    return target;
}

void MatchPermissions(const SaveTarget& target, const std::string& replacementPath) {
    if (target.kind != SaveTarget::regular) {
        return;
    }
    // Only root may give a file away; where that is refused, the replacement
    // stays ours with the same mode. The owner goes first because a change of
    // owner clears the set-id bits.
    [[maybe_unused]] const int given = ::chown(replacementPath.c_str(), target.owner, target.group);
    ::chmod(replacementPath.c_str(), target.mode);
}

PathLimits SystemPathLimits() {
    return {NAME_MAX, PATH_MAX - 1, "/"};
}
