#include "SettingsTable.h"

#include <cstring>

#include "base/WindowsNames.h"

namespace {

using Reason = SettingRefusal::Reason;

std::optional<SettingRefusal> ParseFolder(const std::string& text, AutosaveSettings& settings) {
    if (std::optional<SettingRefusal> refusal = CheckFolder(text)) {
        return refusal;
    }
    settings.folder = text;
    return std::nullopt;
}

std::optional<SettingRefusal> ParseFormat(const std::string& text, AutosaveSettings& settings) {
    static const struct {
        const char* text;
        ImageFileFormat format;
    } kFormats[] = {{"png", ImageFileFormat::png},
                    {"jpg", ImageFileFormat::jpg},
                    {"jpeg", ImageFileFormat::jpg},
                    {"bmp", ImageFileFormat::bmp}};
    for (const auto& known : kFormats) {
        if (text == known.text) {
            settings.format = known.format;
            return std::nullopt;
        }
    }
    return SettingRefusal(Reason::kFormatUnknown, {text});
}

// Decimal digits only, as typed or stored.
std::optional<uint32_t> DigitsOf(const std::string& text) {
    if (text.empty() || text.size() > 10) {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > UINT32_MAX) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

std::optional<SettingRefusal> ParseQuality(const std::string& text, AutosaveSettings& settings) {
    const std::optional<uint32_t> quality = DigitsOf(text);
    if (!quality) {
        return SettingRefusal(Reason::kQualityNotANumber, {text});
    }
    if (*quality < static_cast<uint32_t>(kLeastJpegQuality) ||
        *quality > static_cast<uint32_t>(kMostJpegQuality)) {
        return SettingRefusal(Reason::kQualityOutOfRange, {text});
    }
    settings.quality = static_cast<int>(*quality);
    return std::nullopt;
}

std::optional<SettingRefusal> ParseName(const std::string& text, AutosaveSettings& settings) {
    if (std::optional<SettingRefusal> refusal = CheckNamePattern(text)) {
        return refusal;
    }
    settings.name = text;
    return std::nullopt;
}

std::optional<SettingRefusal> ParseSwitch(const std::string& text, bool& value) {
    if (text != "0" && text != "1") {
        return SettingRefusal(Reason::kSwitchNotZeroOrOne, {text});
    }
    value = text == "1";
    return std::nullopt;
}

std::optional<SettingRefusal> ParseKeep(const std::string& text, AutosaveSettings& settings) {
    if (text != "on" && text != "off") {
        return SettingRefusal(Reason::kSwitchNotOnOrOff, {text});
    }
    settings.keep = text == "on";
    return std::nullopt;
}

std::string SwitchText(bool value) {
    return value ? "1" : "0";
}

}  // namespace

const SettingRow kSettingRows[8] = {
    {kFolderSetting, StoredKind::kText, "", "the Pictures folder's Kelvaro folder", ParseFolder,
     [](const AutosaveSettings& s) { return s.folder; }},
    {kFormatSetting, StoredKind::kText, "png", "png", ParseFormat,
     [](const AutosaveSettings& s) { return std::string(ExtensionOf(s.format)); }},
    {kQualitySetting, StoredKind::kNumber, "95", "95", ParseQuality,
     [](const AutosaveSettings& s) { return std::to_string(s.quality); }},
    {kNamePatternSetting, StoredKind::kText, kDefaultNamePattern, "\"Snapshot %Y-%m-%d %H-%M-%S\"",
     ParseName, [](const AutosaveSettings& s) { return s.name; }},
    {kFailuresOnlySetting, StoredKind::kNumber, "0", "0",
     [](const std::string& text, AutosaveSettings& s) { return ParseSwitch(text, s.quiet); },
     [](const AutosaveSettings& s) { return SwitchText(s.quiet); }},
    {kAlsoShowSetting, StoredKind::kNumber, "0", "0",
     [](const std::string& text, AutosaveSettings& s) { return ParseSwitch(text, s.alsoShow); },
     [](const AutosaveSettings& s) { return SwitchText(s.alsoShow); }},
    {kCopySetting, StoredKind::kNumber, "0", "0",
     [](const std::string& text, AutosaveSettings& s) { return ParseSwitch(text, s.copy); },
     [](const AutosaveSettings& s) { return SwitchText(s.copy); }},
    {kKeepSetting, StoredKind::kKeep, "off", "off", ParseKeep,
     [](const AutosaveSettings& s) { return std::string(s.keep ? "on" : "off"); }},
};

const SettingRow& SettingRowOf(const char* name) {
    for (const SettingRow& row : kSettingRows) {
        if (std::strcmp(row.name, name) == 0) {
            return row;
        }
    }
    return kSettingRows[0];
}

std::optional<SettingRefusal> CheckFolder(const std::string& folder) {
    if (folder.empty()) {
        return std::nullopt;
    }
    if (const std::optional<NameProblem> problem = CheckWindowsFolderPath(folder)) {
        return RefusalOfName(*problem);
    }
    return std::nullopt;
}
