#include "SettingCodecs.h"

#include <cstdint>

#include "SnapshotFileNames.h"
#include "base/WindowsNames.h"
#include "image/JpegFile.h"

namespace {

using Reason = SettingRefusal::Reason;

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

}  // namespace

std::optional<SettingRefusal> FolderCodec::Parse(const std::string& text, std::string& folder) {
    if (std::optional<SettingRefusal> refusal = CheckFolder(text)) {
        return refusal;
    }
    folder = text;
    return std::nullopt;
}

// The list box's order; "jpeg" is read too.
const char* const FormatCodec::kFormatChoices[] = {"png", "jpg", "bmp", nullptr};

std::optional<SettingRefusal> FormatCodec::Parse(const std::string& text, ImageFileFormat& format) {
    static const struct {
        const char* text;
        ImageFileFormat format;
    } kFormats[] = {{"png", ImageFileFormat::png},
                    {"jpg", ImageFileFormat::jpg},
                    {"jpeg", ImageFileFormat::jpg},
                    {"bmp", ImageFileFormat::bmp}};
    for (const auto& known : kFormats) {
        if (text == known.text) {
            format = known.format;
            return std::nullopt;
        }
    }
    return SettingRefusal(Reason::kFormatUnknown, {text});
}

std::optional<SettingRefusal> JpegQualityCodec::Parse(const std::string& text, int& quality) {
    const std::optional<uint32_t> number = DigitsOf(text);
    if (!number) {
        return SettingRefusal(Reason::kQualityNotANumber, {text});
    }
    if (*number < static_cast<uint32_t>(kLeastJpegQuality) ||
        *number > static_cast<uint32_t>(kMostJpegQuality)) {
        return SettingRefusal(Reason::kQualityOutOfRange, {text});
    }
    quality = static_cast<int>(*number);
    return std::nullopt;
}

std::optional<SettingRefusal> NamePatternCodec::Parse(const std::string& text,
                                                      std::string& pattern) {
    if (std::optional<SettingRefusal> refusal = CheckNamePattern(text)) {
        return refusal;
    }
    pattern = text;
    return std::nullopt;
}

std::optional<SettingRefusal> SwitchCodec::Parse(const std::string& text, bool& on) {
    if (text != kOn && text != kOff) {
        return SettingRefusal(Reason::kSwitchNotZeroOrOne, {text});
    }
    on = text == kOn;
    return std::nullopt;
}

std::optional<SettingRefusal> OnOffCodec::Parse(const std::string& text, bool& on) {
    if (text != kOn && text != kOff) {
        return SettingRefusal(Reason::kSwitchNotOnOrOff, {text});
    }
    on = text == kOn;
    return std::nullopt;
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
