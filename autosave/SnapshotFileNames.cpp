#include "SnapshotFileNames.h"

#include <cstdio>
#include <cstring>

#include "base/Utf8Text.h"

namespace {

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DayOfYear(const LocalTime& t) {
    static const int kDaysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const int month = t.month >= 1 && t.month <= 12 ? t.month : 1;
    return kDaysBefore[month - 1] + t.day + (month > 2 && IsLeapYear(t.year) ? 1 : 0);
}

// The field's digits, or "" for a letter that names no field.
std::string Field(char letter, const LocalTime& t) {
    struct TimeField {
        char letter;
        int digits;
        int value;
    };
    const TimeField fields[] = {{'Y', 4, t.year},      {'m', 2, t.month},  {'d', 2, t.day},
                                {'H', 2, t.hour},      {'M', 2, t.minute}, {'S', 2, t.second},
                                {'j', 3, DayOfYear(t)}};
    for (const TimeField& field : fields) {
        if (field.letter == letter) {
            char text[16] = {};
            std::snprintf(text, sizeof text, "%0*d", field.digits, field.value);
            return text;
        }
    }
    return {};
}

bool IsDeviceName(const std::string& name) {
    // Windows takes the part before the first dot, trailing spaces dropped.
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') {
        stem.pop_back();
    }
    for (char& c : stem) {
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* device : kDevices) {
        if (stem == device) {
            return true;
        }
    }
    if (stem.compare(0, 3, "COM") != 0 && stem.compare(0, 3, "LPT") != 0) {
        return false;
    }
    // The port's number is one code point: a digit 1 to 9, or a superscript
    // one, two or three (U+00B9, U+00B2, U+00B3), which Windows reserves too.
    const std::u32string number = Utf8CodePoints(stem.substr(3));
    return number.size() == 1 &&
           ((number[0] >= U'1' && number[0] <= U'9') || number[0] == U'\u00B9' ||
            number[0] == U'\u00B2' || number[0] == U'\u00B3');
}

constexpr LocalTime kAnyTime = {2026, 12, 17, 12, 0, 1};

}  // namespace

std::optional<SettingRefusal> CheckNamePattern(const std::string& pattern) {
    using Reason = SettingRefusal::Reason;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(pattern[i]);
        if (c == '%' && (i + 1 == pattern.size() || Field(pattern[i + 1], kAnyTime).empty())) {
            return SettingRefusal(Reason::kNameNoField, {pattern.substr(i, 2)});
        }
        if (c == '%') {
            ++i;
        } else if (c < 32) {
            return SettingRefusal(Reason::kNameControlCharacter);
        } else if (std::strchr("<>:\"/\\|?*", c) != nullptr) {
            return SettingRefusal(Reason::kNameForbiddenCharacter,
                                  {std::string(1, static_cast<char>(c))});
        }
    }
    const std::string name = SnapshotBaseName(pattern, kAnyTime);
    if (name.empty()) {
        return SettingRefusal(Reason::kNameEmpty);
    }
    if (name.back() == '.' || name.back() == ' ') {
        return SettingRefusal(Reason::kNameEndsInDotOrSpace);
    }
    if (IsDeviceName(name)) {
        return SettingRefusal(Reason::kNameDeviceName, {name});
    }
    return std::nullopt;
}

std::string NamePatternRefusal(const std::string& pattern) {
    const std::optional<SettingRefusal> refusal = CheckNamePattern(pattern);
    return refusal ? NamePatternWords(*refusal) : std::string();
}

std::string SnapshotBaseName(const std::string& pattern, const LocalTime& time) {
    std::string name;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            name += Field(pattern[++i], time);
        } else {
            name += pattern[i];
        }
    }
    return name;
}

std::string CandidateName(const std::string& base, int n, const char* extension) {
    const std::string number = n > 1 ? " (" + std::to_string(n) + ")" : "";
    return base + number + "." + extension;
}
