#pragma once

// The names the auto-saver gives its pictures: a pattern of fields of the
// local time, "Snapshot %Y-%m-%d %H-%M-%S" unless the user gives another,
// and " (2)", " (3)", ... before the extension for further pictures of the
// same name.

#include <optional>
#include <string>

#include "SettingRefusal.h"

struct LocalTime {
    int year;
    int month;  // 1 .. 12
    int day;
    int hour;
    int minute;
    int second;
};

// The fields: %Y the year (4 digits); %m, %d, %H, %M, %S month, day, hour,
// minute and second (2 digits); %j the day of the year (3 digits). No other
// "%" is taken.
constexpr char kDefaultNamePattern[] = "Snapshot %Y-%m-%d %H-%M-%S";

// Why files can't be named by the pattern on Windows, or nothing when they
// can: an unknown field, a name that is empty, ends in a dot or a space, is
// a device name (CON, NUL, COM1, ...) or holds a character Windows forbids
// in names. Fields give digits only, so the answer holds at every time.
std::optional<SettingRefusal> CheckNamePattern(const std::string& pattern);
// The same in English words, or "".
std::string NamePatternRefusal(const std::string& pattern);

// The name the pattern gives a picture taken at `time`; the pattern has
// passed CheckNamePattern.
std::string SnapshotBaseName(const std::string& pattern, const LocalTime& time);

// The n-th name tried for a picture, counted from 1.
std::string CandidateName(const std::string& base, int n, const char* extension);
