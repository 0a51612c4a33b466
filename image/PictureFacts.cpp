/*
 * Tests, formats and parses the date and text facts of a picture. InUtc turns a moment into
 * minutes since 1970, shifts it by its offset and splits it again, with DaysFromCivil and
 * CivilFromDays as inverses of each other. ReadIsoDateTime parses, tests the ranges with
 * IsPlausibleMoment, then formats the result with IsoDateTime to compare it with the input. The
 * formatters and InUtc check no ranges themselves, so IsPlausibleMoment belongs before them. No
 * state is kept between calls.
 */
#include "PictureFacts.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

// Days since 1970-01-01 of a civil date (the proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t year, int month, int day) {
    // Years are counted from March, which puts the leap day at the end: January and February
    // belong to the year before.
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The inverse of DaysFromCivil, through the same 400-year eras of 146097 days and years that start
// in March.
void CivilFromDays(int64_t days, int& year, int& month, int& day) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // The divisions take out the leap days before dividing by 365. The last one matters only on an
    // era's final day: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shifted = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

bool IsFactText(const std::string& text) {
    if (text.size() > kLongestFactText) {
        return false;
    }
    for (const char c : text) {
        // Bytes from 0x80 up fail whether char is signed or not: negative values are below 0x20,
        // the others above 0x7E.
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

std::string CameraModelOf(const std::string& driverDesc) {
    return IsFactText(driverDesc) ? driverDesc : std::string();
}

bool IsPlausibleMoment(const LocalMoment& m) {
    // Each field is tested alone; second 60 admits a leap second.
    return m.year >= 1 && m.year <= 9999 && m.month >= 1 && m.month <= 12 && m.day >= 1 &&
           m.day <= 31 && m.hour >= 0 && m.hour <= 23 && m.minute >= 0 && m.minute <= 59 &&
           m.second >= 0 && m.second <= 60 && m.millisecond >= 0 && m.millisecond <= 999 &&
           std::abs(m.utcOffsetMinutes) < 24 * 60;
}

std::string ExifDateTime(const LocalMoment& m) {
    char text[32] = {};
    std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", m.year, m.month, m.day,
                  m.hour, m.minute, m.second);
    return text;
}

std::string UtcOffsetText(int utcOffsetMinutes) {
    // The sign is printed apart from the size, or -30 minutes would lose it: -30 / 60 is 0, yet
    // the text must be "-00:30".
    const int size = std::abs(utcOffsetMinutes);
    char text[16] = {};
    std::snprintf(text, sizeof text, "%c%02d:%02d", utcOffsetMinutes < 0 ? '-' : '+', size / 60,
                  size % 60);
    return text;
}

std::string IsoDateTime(const LocalMoment& m) {
    char text[32] = {};
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", m.year, m.month, m.day,
                  m.hour, m.minute, m.second);
    return text + UtcOffsetText(m.utcOffsetMinutes);
}

LocalMoment InUtc(const LocalMoment& m) {
    const int64_t minutes = DaysFromCivil(m.year, m.month, m.day) * 24 * 60 + m.hour * 60 +
                            m.minute - m.utcOffsetMinutes;
    // Division rounded down, also before 1970, so that ofDay stays in 0..1439: minute -1 gives day
    // -1 and ofDay 1439, 23:59.
    const int64_t days = minutes >= 0 ? minutes / (24 * 60) : -((-minutes - 1) / (24 * 60)) - 1;
    const int64_t ofDay = minutes - days * 24 * 60;
    LocalMoment utc = m;
    CivilFromDays(days, utc.year, utc.month, utc.day);
    utc.hour = static_cast<int>(ofDay / 60);
    utc.minute = static_cast<int>(ofDay % 60);
    utc.utcOffsetMinutes = 0;
    return utc;
}

std::optional<LocalMoment> ReadIsoDateTime(const std::string& text) {
    LocalMoment m;
    int used = 0;
    // %n isn't counted among the 6 fields; it stores how many characters were read, and 19 is the
    // full length of the date and time.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &m.year, &m.month, &m.day, &m.hour,
                    &m.minute, &m.second, &used) != 6 ||
        used != 19) {
        return std::nullopt;
    }
    std::string rest = text.substr(static_cast<size_t>(used));
    if (rest.size() >= 4 && rest[0] == '.') {
        if (!std::isdigit(static_cast<unsigned char>(rest[1])) ||
            !std::isdigit(static_cast<unsigned char>(rest[2])) ||
            !std::isdigit(static_cast<unsigned char>(rest[3]))) {
            return std::nullopt;
        }
        m.millisecond = std::atoi(rest.substr(1, 3).c_str());
        // Exactly three digits are taken; a fourth stays in rest and fails the offset's test.
        rest = rest.substr(4);
    }
    if (rest == "Z") {
        m.utcOffsetMinutes = 0;
    } else {
        int hours = 0;
        int minutes = 0;
        if (rest.size() != 6 || (rest[0] != '+' && rest[0] != '-') || rest[3] != ':' ||
            std::sscanf(rest.c_str() + 1, "%2d:%2d", &hours, &minutes) != 2) {
            return std::nullopt;
        }
        m.utcOffsetMinutes = (rest[0] == '-' ? -1 : 1) * (hours * 60 + minutes);
    }
    // Writing the moment back catches what sscanf lets through, such as "+1" for a month, which
    // would come back as "01".
    if (!IsPlausibleMoment(m) ||
        IsoDateTime(m) != text.substr(0, 19) + UtcOffsetText(m.utcOffsetMinutes)) {
        return std::nullopt;
    }
    return m;
}
