#include "WindowsNames.h"

#include <cstring>
#include <vector>

#include "Utf8Text.h"

namespace {

using Kind = NameProblem::Kind;

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

std::string Upper(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return text;
}

// A port's number is one code point: a digit, or a superscript one, two or
// three (U+00B9, U+00B2, U+00B3), which Windows reserves too.
bool IsPortNumber(const std::string& text) {
    const std::u32string number = Utf8CodePoints(text);
    return number.size() == 1 &&
           ((number[0] >= U'0' && number[0] <= U'9') || number[0] == U'\u00B9' ||
            number[0] == U'\u00B2' || number[0] == U'\u00B3');
}

// The parts of a path after its root, which is `rootLength` bytes long;
// empty parts are dropped, as Windows drops them.
std::vector<std::string> PartsAfter(const std::string& path, size_t rootLength) {
    std::vector<std::string> parts;
    std::string part;
    for (size_t i = rootLength; i <= path.size(); ++i) {
        if (i == path.size() || IsSeparator(path[i])) {
            if (!part.empty()) {
                parts.push_back(part);
            }
            part.clear();
        } else {
            part += path[i];
        }
    }
    return parts;
}

struct Root {
    size_t length = 0;  // 0: no full path
    bool onShare = false;
};

// The root: "C:\" on a drive, "\\server\share" on a share.
Root RootOf(const std::string& path) {
    if (path.size() >= 3 && IsLetter(path[0]) && path[1] == ':' && IsSeparator(path[2])) {
        return {3, false};
    }
    if (path.size() < 3 || !IsSeparator(path[0]) || !IsSeparator(path[1]) || IsSeparator(path[2]) ||
        path[2] == '?' || path[2] == '.') {
        return {};
    }
    const size_t server = path.find_first_of("\\/", 2);
    if (server == std::string::npos || server + 1 >= path.size() || IsSeparator(path[server + 1])) {
        return {};  // a share needs its server and its own name
    }
    const size_t share = path.find_first_of("\\/", server + 1);
    return {share == std::string::npos ? path.size() : share, true};
}

}  // namespace

size_t Utf16Length(const std::string& text) {
    size_t units = 0;
    for (const char32_t c : Utf8CodePoints(text)) {
        units += c >= 0x10000 ? 2 : 1;
    }
    return units;
}

bool IsWindowsDeviceName(const std::string& name) {
    // Windows takes the part before the first dot, trailing spaces dropped.
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') {
        stem.pop_back();
    }
    stem = Upper(stem);
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (stem == device) {
            return true;
        }
    }
    return (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
           IsPortNumber(stem.substr(3));
}

std::optional<NameProblem> CheckWindowsName(const std::string& name) {
    if (name.empty()) {
        return NameProblem{Kind::kEmpty, {}};
    }
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 32) {
            return NameProblem{Kind::kControlCharacter, {}};
        }
        if (std::strchr("<>:\"/\\|?*", c) != nullptr) {
            return NameProblem{Kind::kReservedCharacter, std::string(1, c)};
        }
    }
    if (name.back() == '.' || name.back() == ' ') {
        return NameProblem{Kind::kEndsInDotOrSpace, name};
    }
    if (IsWindowsDeviceName(name)) {
        return NameProblem{Kind::kDeviceName, name};
    }
    if (const size_t length = Utf16Length(name); length > kLongestPart) {
        return NameProblem{Kind::kPartTooLong, name, length};
    }
    return std::nullopt;
}

std::optional<NameProblem> CheckWindowsFolderPath(const std::string& path) {
    const Root root = RootOf(path);
    if (root.length == 0) {
        return NameProblem{Kind::kNotFullPath, path};
    }
    // A share's server and name are names too; a drive's root is none.
    std::vector<std::string> parts = PartsAfter(path, root.length);
    if (root.onShare) {
        const std::vector<std::string> share = PartsAfter(path.substr(0, root.length), 2);
        parts.insert(parts.begin(), share.begin(), share.end());
    }
    for (const std::string& part : parts) {
        if (std::optional<NameProblem> problem = CheckWindowsName(part)) {
            return problem;
        }
    }
    if (const size_t length = Utf16Length(path); length > kLongestFolderPath) {
        return NameProblem{Kind::kPathTooLong, {}, length};
    }
    return std::nullopt;
}
