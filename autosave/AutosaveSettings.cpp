#include "AutosaveSettings.h"

AutosaveSettings::AutosaveSettings() {
#define KELVARO_SETTING_DEFAULT(Name, field, Type, Codec, kind, defaultText, ...) \
    Codec::Parse(defaultText, field);
    KELVARO_AUTOSAVE_SETTINGS(KELVARO_SETTING_DEFAULT)
#undef KELVARO_SETTING_DEFAULT
}

std::string DescribeSaving(const AutosaveSettings& settings, const std::string& folder) {
    std::string kind = ExtensionOf(settings.format);
    if (settings.format == ImageFileFormat::jpg) {
        kind += " (quality " + std::to_string(settings.jpegQuality) + ")";
    }
    return "saving " + kind + " files named \"" + settings.namePattern + "\" into " +
           (folder.empty() ? "no folder" : folder) +
           (settings.alsoShow ? "; the viewer shows each snapshot too" : "") +
           (settings.copyToClipboard ? "; each snapshot goes to the clipboard too" : "");
}
