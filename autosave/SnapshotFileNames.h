#pragma once

// The names the auto-saver gives its pictures: a pattern of fields of the
// local time, "Snapshot %Y-%m-%d %H-%M-%S" unless the user gives another,
// and " (2)", " (3)", ... before the extension for further pictures of the
// same name.

#include <optional>
#include <string>

#include "SettingRefusal.h"
#include "base/WindowsNames.h"

struct LocalTime {
    int year;
    int month;  // 1 .. 12
    int day;
    int hour;
    int minute;
    int second;
};

// "YYYY-MM-DD HH:MM:SS", as the log and the kept snapshots' records give a
// time.
std::string LocalTimeText(const LocalTime& time);

// The fields: %Y the year (4 digits); %m, %d, %H, %M, %S month, day, hour,
// minute and second (2 digits); %j the day of the year (3 digits). No other
// "%" is taken. A backslash makes folders inside the snapshot folder
// ("%Y\%m\Snapshot %d %H-%M-%S"), made as they are needed.
constexpr char kDefaultNamePattern[] = "Snapshot %Y-%m-%d %H-%M-%S";

// Pictures end with this while they are written; no other program's do.
constexpr char kTemporarySuffix[] = ".kelvaro-partial";
// The most pictures of one name: further ones are refused, not named on.
constexpr int kMostPerName = 9999;
// The longest name a pattern may give, in UTF-16 units: what Windows takes
// in a name, less what a save adds to it (" (9999)", the extension and the
// temporary suffix).
constexpr size_t kLongestBaseName =
    kLongestPart - (sizeof(" (9999).jpg") - 1) - (sizeof(kTemporarySuffix) - 1);

// Why files can't be named by the pattern on Windows, or nothing when they
// can: an unknown field; a name whose folders leave the snapshot folder (a
// root, a drive, "." or ".."); a part Windows can't use (base/WindowsNames.h:
// empty, ending in a dot or a space, a device's, holding a character
// Windows forbids); or a file's name too long. Fields give digits only, so
// the answer holds at every time.
std::optional<SettingRefusal> CheckNamePattern(const std::string& pattern);
// The same in English words, or "".
std::string NamePatternRefusal(const std::string& pattern);

// The longest path of a file Windows opens without the "\\?\" prefix, in
// UTF-16 units: MAX_PATH less its terminating null.
constexpr size_t kLongestFilePath = 259;

// Why pictures named by the pattern in `folder` (each of which passed its
// check) would have paths too long for Windows, or folders too long for it
// to make (kFolderTooLong), or nothing.
std::optional<SettingRefusal> CheckSnapshotPath(const std::string& folder,
                                                const std::string& pattern);

// The name the pattern gives a picture taken at `time`; the pattern has
// passed CheckNamePattern.
std::string SnapshotBaseName(const std::string& pattern, const LocalTime& time);

// A name's folders ("2027\01" of "2027\01\Snapshot 12"; "" for none), and
// its file's own name.
std::string NameFolders(const std::string& name);
std::string NameLeaf(const std::string& name);

// The n-th name tried for a picture, counted from 1.
std::string CandidateName(const std::string& base, int n, const char* extension);
