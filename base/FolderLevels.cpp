#include "FolderLevels.h"

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The root's length: a drive's "C:\", a share's "\\server\share", POSIX's
// "/"; 0 for none.
size_t RootLength(const std::string& path) {
    if (path.size() >= 3 && IsLetter(path[0]) && path[1] == ':' && IsSeparator(path[2])) {
        return 3;
    }
    if (path.size() > 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        const size_t server = path.find_first_of("\\/", 2);
        if (server == std::string::npos) {
            return path.size();
        }
        const size_t share = path.find_first_of("\\/", server + 1);
        return share == std::string::npos ? path.size() : share;
    }
    return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

}  // namespace

std::vector<std::string> FolderLevels(const std::string& path) {
    std::vector<std::string> levels;
    const size_t root = RootLength(path);
    std::string reached = path.substr(0, root);
    if (!reached.empty()) {
        levels.push_back(reached);
    }
    std::string part;
    for (size_t i = root; i <= path.size(); ++i) {
        if (i < path.size() && !IsSeparator(path[i])) {
            part += path[i];
            continue;
        }
        if (part.empty()) {
            continue;
        }
        if (!reached.empty() && !IsSeparator(reached.back())) {
            reached += path[i - part.size() - 1];  // the separator the path used
        }
        reached += part;
        levels.push_back(reached);
        part.clear();
    }
    return levels;
}
