/*
 * Builds a picture's name from zero-padded time fields, so that names sort by time, and numbers it
 * from the second candidate on.
 */
#include "SnapshotFileNames.h"

#include <cstdio>

std::string SnapshotBaseName(const LocalTime& t) {
    char name[64];
    std::snprintf(name, sizeof name, "Snapshot %04d-%02d-%02d %02d-%02d-%02d", t.year, t.month,
                  t.day, t.hour, t.minute, t.second);
    return name;
}

std::string CandidateName(const std::string& base, int n, const char* extension) {
    const std::string number = n > 1 ? " (" + std::to_string(n) + ")" : "";
    return base + number + "." + extension;
}
