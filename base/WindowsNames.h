#pragma once

// Windows' rules for the names of files and folders (Microsoft's "Naming
// Files, Paths, and Namespaces"), checked as text, so that a name Windows
// can't use is refused with its reason before anything is written under
// it. A name is one part of a path; a folder path is a full one, on a drive
// ("C:\..." or "C:/...") or on a share ("\\server\share\..."), and is
// opened by the usual Win32 calls, without the "\\?\" prefix: its parts
// are at most 255 UTF-16 units each, and the whole folder at most
// kLongestFolderPath (CreateDirectory's MAX_PATH - 12), so that files of
// the usual names fit within MAX_PATH beneath it.

#include <cstddef>
#include <optional>
#include <string>

struct NameProblem {
    enum class Kind {
        kControlCharacter,   // a character below U+0020
        kReservedCharacter,  // text: the character, one of < > : " / \ | ? *
        kEmpty,              // the name is empty
        kEndsInDotOrSpace,   // text: the part (Windows drops the dot or space)
        kDeviceName,         // text: the part (CON, NUL, COM1, LPT¹, ...)
        kPartTooLong,        // text: the part; length: its UTF-16 units
        kPathTooLong,        // length: the path's UTF-16 units
        kNotFullPath,        // a folder that is no drive's and no share's
    };
    Kind kind;
    std::string text;
    size_t length = 0;
};

// A part's longest length, and a folder path's, in UTF-16 units.
constexpr size_t kLongestPart = 255;
constexpr size_t kLongestFolderPath = 247;

// Why Windows can't use `name` as the name of a file or folder, or nothing.
std::optional<NameProblem> CheckWindowsName(const std::string& name);

// Why Windows can't use `path` as a folder (each of its parts a name above,
// the path within its length), or nothing. Empty parts ("C:\a\\b", a
// trailing separator) are allowed: Windows drops them.
std::optional<NameProblem> CheckWindowsFolderPath(const std::string& path);

// Whether `name` is a device's on Windows: CON, PRN, AUX, NUL, COM0 to COM9
// and LPT0 to LPT9 (also with a superscript 1, 2 or 3), CONIN$ and CONOUT$,
// in any case, with or without an extension or trailing spaces.
bool IsWindowsDeviceName(const std::string& name);

// The length of UTF-8 text in UTF-16 units, as Windows counts it.
size_t Utf16Length(const std::string& text);
