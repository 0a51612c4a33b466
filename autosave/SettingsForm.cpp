/*
 * Turns the form's raw fields into settings or into one sentence saying what stands in the way.
 * The pattern, quality and folder are judged separately, and the first problem in the order
 * folder, pattern, quality is the one reported.
 */
#include "SettingsForm.h"

#include <cctype>

#include "AutosaveSettings.h"
#include "image/JpegFile.h"

namespace {

// The quality as typed: digits only, within the JPEG writer's range.
std::optional<int> QualityOf(const std::string& text) {
    // At most three digits keep the number below 1000, so the sum can't overflow: "85" goes 8,
    // then 8 * 10 + 5 = 85.
    if (text.empty() || text.size() > 3) {
        return std::nullopt;
    }
    int quality = 0;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
        quality = quality * 10 + (c - '0');
    }
    if (quality < kLeastJpegQuality || quality > kMostJpegQuality) {
        return std::nullopt;
    }
    return quality;
}

}  // namespace

SettingsFormCheck CheckSettingsForm(const SettingsFormFields& fields, const LocalTime& now) {
    SettingsFormCheck check;
    const std::string patternRefusal = NamePatternRefusal(fields.namePattern);
    if (patternRefusal.empty()) {
        // Made before the folder is judged, so a good pattern gives its name even while another
        // field is refused.
        check.nextName =
            SnapshotBaseName(fields.namePattern, now) + "." + ExtensionOf(fields.format);
    }
    const std::optional<int> quality = QualityOf(fields.quality);
    if (fields.folder.empty()) {
        check.problem = "Choose a folder for the snapshots.";
    } else if (const std::string folderRefusal = FolderRefusal(fields.folder);
               !folderRefusal.empty()) {
        check.problem = "The folder " + folderRefusal + ".";
    } else if (!patternRefusal.empty()) {
        check.problem = "The name pattern can't name files: " + patternRefusal + ".";
    } else if (fields.format == ImageFileFormat::jpg && !quality) {
        check.problem = "The JPEG quality is a number from 1 to 100.";
    }
    if (!check.problem.empty()) {
        return check;
    }
    AutosaveOptions options;
    options.folder = fields.folder;
    options.format = fields.format;
    // With PNG or BMP an unusable quality is no problem; the options then keep their default.
    if (quality) {
        options.quality = *quality;
    }
    options.name = fields.namePattern;
    options.quiet = fields.failuresOnly;
    options.alsoShow = fields.alsoShow;
    check.options = options;
    return check;
}
