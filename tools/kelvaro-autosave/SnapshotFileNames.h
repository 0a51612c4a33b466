#pragma once

// The names the auto-saver gives its pictures: "Snapshot YYYY-MM-DD
// HH-MM-SS.png" in local time, and " (2)", " (3)", ... before the
// extension for further pictures of the same second.

#include <string>

struct LocalTime {
    int year;
    int month;  // 1 .. 12
    int day;
    int hour;
    int minute;
    int second;
};

std::string SnapshotBaseName(const LocalTime& time);

// The n-th name tried for a picture, counted from 1.
std::string CandidateName(const std::string& base, int n, const char* extension);
