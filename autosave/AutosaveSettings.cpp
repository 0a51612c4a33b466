#include "AutosaveSettings.h"

std::string DescribeSaving(const AutosaveSettings& settings, const std::string& folder) {
    std::string kind = ExtensionOf(settings.format);
    if (settings.format == ImageFileFormat::jpg) {
        kind += " (quality " + std::to_string(settings.quality) + ")";
    }
    return "saving " + kind + " files named \"" + settings.name + "\" into " +
           (folder.empty() ? "no folder" : folder) +
           (settings.alsoShow ? "; the viewer shows each snapshot too" : "") +
           (settings.copy ? "; each snapshot goes to the clipboard too" : "");
}
