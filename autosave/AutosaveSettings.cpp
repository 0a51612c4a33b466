/*
 * Moves the owner's settings between a SettingsStore and an AutosaveOptions. Reading starts from
 * the defaults and lets each stored value replace its own field only after a check, so one bad
 * value costs a line in the problems list and not the other settings. A missing value is no
 * problem and keeps the default silently. Storing writes the same six values back without checking
 * them.
 */
#include "AutosaveSettings.h"

#include "SnapshotFileNames.h"
#include "image/JpegFile.h"
#include "image/SnapshotFiles.h"
#include "program/MessageLog.h"

namespace {

// ASCII only and independent of the locale, as drive letters are.
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Builds lines such as \"the setting JpegQuality is 150, not 1 to 100; using 95\".
std::string Unusable(const char* name, const std::string& why, const std::string& used) {
    return std::string("the setting ") + name + " " + why + "; using " + used;
}

void ReadFolder(const SettingsStore& store, AutosaveOptions& options,
                std::vector<std::string>& problems) {
    const std::optional<std::string> folder = store.Text(kFolderSetting);
    if (!folder) {
        return;
    }
    const std::string refusal = FolderRefusal(*folder);
    if (refusal.empty()) {
        options.folder = *folder;
    } else {
        // options.folder is left empty here, which stands for the default folder the message
        // names.
        problems.push_back(Unusable(kFolderSetting, "can't be used: " + refusal,
                                    "the Pictures folder's Kelvaro folder"));
    }
}

void ReadFormat(const SettingsStore& store, AutosaveOptions& options,
                std::vector<std::string>& problems) {
    const std::optional<std::string> format = store.Text(kFormatSetting);
    if (!format) {
        return;
    }
    const std::optional<ImageFileFormat> known = FormatOfFileName("." + *format);
    if (known) {
        options.format = *known;
    } else {
        problems.push_back(Unusable(kFormatSetting,
                                    "is '" + PrintableText(*format) + "', not png, jpg or bmp",
                                    ExtensionOf(options.format)));
    }
}

void ReadQuality(const SettingsStore& store, AutosaveOptions& options,
                 std::vector<std::string>& problems) {
    const std::optional<uint32_t> quality = store.Number(kQualitySetting);
    if (!quality) {
        return;
    }
    // Tested while still unsigned, before the cast: a stored 4294967295 is refused as too large
    // and can't turn into -1.
    if (*quality >= kLeastJpegQuality && *quality <= kMostJpegQuality) {
        options.quality = static_cast<int>(*quality);
    } else {
        problems.push_back(Unusable(kQualitySetting,
                                    "is " + std::to_string(*quality) + ", not 1 to 100",
                                    std::to_string(options.quality)));
    }
}

void ReadNamePattern(const SettingsStore& store, AutosaveOptions& options,
                     std::vector<std::string>& problems) {
    const std::optional<std::string> pattern = store.Text(kNamePatternSetting);
    if (!pattern) {
        return;
    }
    const std::string refusal = NamePatternRefusal(*pattern);
    if (refusal.empty()) {
        options.name = *pattern;
    } else {
        problems.push_back(Unusable(kNamePatternSetting, "can't name files: " + refusal,
                                    std::string("\"") + kDefaultNamePattern + "\""));
    }
}

void ReadSwitch(const SettingsStore& store, const char* name, bool& value,
                std::vector<std::string>& problems) {
    const std::optional<uint32_t> number = store.Number(name);
    if (!number) {
        return;
    }
    // Only 0 and 1 count. A stored 2 isn't taken as true: it is reported, and the switch keeps the
    // value it came with.
    if (*number <= 1) {
        value = *number == 1;
    } else {
        problems.push_back(Unusable(name, "is " + std::to_string(*number) + ", not 0 or 1",
                                    std::to_string(value ? 1 : 0)));
    }
}

}  // namespace

AutosaveOptions ReadSettings(const SettingsStore& store, std::vector<std::string>& problems) {
    AutosaveOptions options;
    ReadFolder(store, options, problems);
    ReadFormat(store, options, problems);
    ReadQuality(store, options, problems);
    ReadNamePattern(store, options, problems);
    ReadSwitch(store, kFailuresOnlySetting, options.quiet, problems);
    ReadSwitch(store, kAlsoShowSetting, options.alsoShow, problems);
    return options;
}

std::string StoreSettings(SettingsStore& store, const AutosaveOptions& options) {
    // Filling the array makes all six writes, in this order, before any result is looked at. A
    // refused folder therefore doesn't keep the format or the quality from being stored, and a
    // returned refusal doesn't mean that nothing changed.
    const std::string refusals[] = {
        store.SetText(kFolderSetting, options.folder),
        store.SetText(kFormatSetting, ExtensionOf(options.format)),
        store.SetNumber(kQualitySetting, static_cast<uint32_t>(options.quality)),
        store.SetText(kNamePatternSetting, options.name),
        store.SetNumber(kFailuresOnlySetting, options.quiet ? 1 : 0),
        store.SetNumber(kAlsoShowSetting, options.alsoShow ? 1 : 0),
    };
    for (const std::string& refusal : refusals) {
        if (!refusal.empty()) {
            return refusal;
        }
    }
    return {};
}

std::string FolderRefusal(const std::string& folder) {
    if (folder.empty()) {
        return {};
    }
    // The sizes are tested first so that the indexes stay in range. \"C:\\Pics\" passes;
    // \"C:Pics\" doesn't, since it depends on the drive's current folder.
    const bool onDrive = folder.size() >= 3 && IsLetter(folder[0]) && folder[1] == ':' &&
                         (folder[2] == '\\' || folder[2] == '/');
    // The third character rules out the \"\\\\?\\\" and \"\\\\.\\\" prefixes, which have the look
    // of a share but name none. Only the beginning is judged: whether the share or folder exists
    // isn't asked.
    const bool onShare = folder.size() > 2 && folder[0] == '\\' && folder[1] == '\\' &&
                         folder[2] != '\\' && folder[2] != '?' && folder[2] != '.';
    if (!onDrive && !onShare) {
        return "'" + PrintableText(folder) + "' is not a full path such as C:\\Pictures";
    }
    return {};
}
