/*
 * Puts a run's saving choices into one line of text; the quality is named for jpg alone, the
 * format it applies to.
 */
#include "AutosaveOptions.h"

std::string DescribeSaving(const AutosaveOptions& options, const std::string& folder) {
    std::string kind = ExtensionOf(options.format);
    if (options.format == ImageFileFormat::jpg) {
        kind += " (quality " + std::to_string(options.quality) + ")";
    }
    return "saving " + kind + " files named \"" + options.name + "\" into " + folder +
           (options.alsoShow ? "; the viewer shows each snapshot too" : "");
}
