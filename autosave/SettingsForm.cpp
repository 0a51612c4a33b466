#include "SettingsForm.h"

#include "SettingsTable.h"

namespace {

using Field = FormProblem::Field;

// The fields' first problem, checked as the settings' parsers read them.
std::optional<FormProblem> FirstProblem(const SettingsFormFields& fields,
                                        AutosaveSettings& settings) {
    if (fields.folder.empty()) {
        return FormProblem{Field::kFolder, std::nullopt};
    }
    if (auto refusal = SettingRowOf(kFolderSetting).parse(fields.folder, settings)) {
        return FormProblem{Field::kFolder, refusal};
    }
    if (auto refusal = SettingRowOf(kNamePatternSetting).parse(fields.namePattern, settings)) {
        return FormProblem{Field::kNamePattern, refusal};
    }
    if (auto refusal = CheckSnapshotPath(settings.folder, settings.name)) {
        return FormProblem{Field::kNamePattern, refusal};
    }
    if (fields.format == ImageFileFormat::jpg) {
        if (auto refusal = SettingRowOf(kQualitySetting).parse(fields.quality, settings)) {
            return FormProblem{Field::kQuality, refusal};
        }
    }
    return std::nullopt;
}

}  // namespace

std::string FormProblemWords(const FormProblem& problem) {
    switch (problem.field) {
        case Field::kFolder:
            if (!problem.refusal) {
                return "Choose a folder for the snapshots.";
            }
            if (problem.refusal->reason == SettingRefusal::Reason::kFolderNotFullPath) {
                return "The folder '" + problem.refusal->Argument(0) +
                       "' is not a full path such as C:\\Pictures.";
            }
            if (problem.refusal->reason == SettingRefusal::Reason::kFolderTooLong) {
                return "The folder's path can't be longer than " + problem.refusal->Argument(1) +
                       " characters (this one has " + problem.refusal->Argument(0) + ").";
            }
            return "The folder can't be used: " + NamePatternWords(*problem.refusal) + ".";
        case Field::kNamePattern:
            if (problem.refusal->reason == SettingRefusal::Reason::kPathTooLong) {
                return "The folder and the name together make paths of " +
                       problem.refusal->Argument(0) + " characters; Windows opens at most " +
                       problem.refusal->Argument(1) + ".";
            }
            return "The name pattern can't name files: " + NamePatternWords(*problem.refusal) + ".";
        case Field::kQuality:
            return "The JPEG quality is a number from 1 to 100.";
    }
    return {};
}

SettingsFormCheck CheckSettingsForm(const SettingsFormFields& fields, const LocalTime& now) {
    SettingsFormCheck check;
    if (!CheckNamePattern(fields.namePattern)) {
        check.nextName =
            SnapshotBaseName(fields.namePattern, now) + "." + ExtensionOf(fields.format);
    }
    AutosaveSettings settings;
    settings.format = fields.format;
    settings.quiet = fields.failuresOnly;
    settings.alsoShow = fields.alsoShow;
    settings.keep = fields.keep;
    settings.copy = fields.copy;
    check.why = FirstProblem(fields, settings);
    if (check.why) {
        check.problem = FormProblemWords(*check.why);
        return check;
    }
    check.options = settings;
    return check;
}
