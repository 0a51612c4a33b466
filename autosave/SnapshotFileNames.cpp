#include "SnapshotFileNames.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/WindowsNames.h"

namespace {

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DayOfYear(const LocalTime& t) {
    static const int kDaysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // A month out of range counts as January, which keeps the index inside the table.
    const int month = t.month >= 1 && t.month <= 12 ? t.month : 1;
    // 1 March 2024 gives 59 + 1 + 1 = 61, the last 1 for the leap day; January and February never
    // get it.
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
            // Pads with zeros to the field's width, so that names sort by time: month 3 becomes
            // "03", day 61 of the year "061".
            std::snprintf(text, sizeof text, "%0*d", field.digits, field.value);
            return text;
        }
    }
    return {};
}

constexpr LocalTime kAnyTime = {2026, 12, 17, 12, 0, 1};
constexpr char kFolderSeparator = '\\';

// The parts of a name that holds folders, split at each backslash.
std::vector<std::string> PartsOf(const std::string& name) {
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t end = name.find(kFolderSeparator, start);
        parts.push_back(name.substr(start, end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// A root (a leading backslash, a share's two), a drive ("C:") or a part
// that climbs (".", "..") would put pictures outside the snapshot folder.
bool LeavesFolder(const std::vector<std::string>& parts) {
    const std::string& first = parts.front();
    if ((parts.size() > 1 && first.empty()) || (first.size() >= 2 && first[1] == ':')) {
        return true;
    }
    for (const std::string& part : parts) {
        if (part == "." || part == "..") {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string LocalTimeText(const LocalTime& time) {
    char text[32] = {};
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return text;
}

std::optional<SettingRefusal> CheckNamePattern(const std::string& pattern) {
    using Reason = SettingRefusal::Reason;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' &&
            (i + 1 == pattern.size() || Field(pattern[i + 1], kAnyTime).empty())) {
            return SettingRefusal(Reason::kNameNoField, {pattern.substr(i, 2)});
        }
        i += pattern[i] == '%' ? 1 : 0;
    }
    // Fields give digits only, which Windows takes anywhere in a name.
    const std::string name = SnapshotBaseName(pattern, kAnyTime);
    const std::vector<std::string> parts = PartsOf(name);
    if (LeavesFolder(parts)) {
        return SettingRefusal(Reason::kNameLeavesFolder, {name});
    }
    for (const std::string& part : parts) {
        if (const std::optional<NameProblem> problem = CheckWindowsName(part)) {
            return RefusalOfName(*problem);
        }
    }
    if (const size_t length = Utf16Length(parts.back()); length > kLongestBaseName) {
        return SettingRefusal(Reason::kNameTooLong,
                              {std::to_string(length), std::to_string(kLongestBaseName)});
    }
    return std::nullopt;
}

std::optional<SettingRefusal> CheckSnapshotPath(const std::string& folder,
                                                const std::string& pattern) {
    const bool separated = !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
    const std::string name = SnapshotBaseName(pattern, kAnyTime);
    const size_t within = Utf16Length(folder) + (separated ? 0 : 1);
    // The name's folders are folders too: made within CreateDirectory's
    // limit.
    if (const size_t leaf = name.rfind(kFolderSeparator); leaf != std::string::npos) {
        const size_t folders = within + Utf16Length(name.substr(0, leaf));
        if (folders > kLongestFolderPath) {
            return SettingRefusal(SettingRefusal::Reason::kFolderTooLong,
                                  {std::to_string(folders), std::to_string(kLongestFolderPath)});
        }
    }
    const size_t length =
        within + Utf16Length(name) + (sizeof(" (9999).jpg") - 1) + (sizeof(kTemporarySuffix) - 1);
    if (length > kLongestFilePath) {
        return SettingRefusal(SettingRefusal::Reason::kPathTooLong,
                              {std::to_string(length), std::to_string(kLongestFilePath)});
    }
    return std::nullopt;
}

std::string NamePatternRefusal(const std::string& pattern) {
    const std::optional<SettingRefusal> refusal = CheckNamePattern(pattern);
    return refusal ? NamePatternWords(*refusal) : std::string();
}

// Expects a pattern that passed NamePatternRefusal. Otherwise an unknown field adds nothing, and a
// '%' at the end is copied as it stands.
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

std::string NameFolders(const std::string& name) {
    const size_t leaf = name.rfind(kFolderSeparator);
    return leaf == std::string::npos ? std::string() : name.substr(0, leaf);
}

std::string NameLeaf(const std::string& name) {
    const size_t leaf = name.rfind(kFolderSeparator);
    return leaf == std::string::npos ? name : name.substr(leaf + 1);
}

// The first candidate has no number: for base "a" and "png", n = 1 gives "a.png" and n = 2 gives
// "a (2).png".
std::string CandidateName(const std::string& base, int n, const char* extension) {
    const std::string number = n > 1 ? " (" + std::to_string(n) + ")" : "";
    return base + number + "." + extension;
}
