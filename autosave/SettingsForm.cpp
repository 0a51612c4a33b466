#include "SettingsForm.h"

#include "SettingsTable.h"

namespace {

// The first problem of the controls the window reads, in the rows' order,
// then of the paths the folder and the name make together.
std::optional<FormProblem> FirstProblem(const SettingTexts& texts, AutosaveSettings& settings) {
    for (const SettingRow& row : kSettingRows) {
        if (row.appliesWhen != nullptr && !row.appliesWhen(texts)) {
            continue;
        }
        const std::string& text = texts[row.setting];
        if (text.empty() && row.kind == StoredKind::kText && *row.defaultText == '\0') {
            return FormProblem{row.setting, std::nullopt};
        }
        if (std::optional<SettingRefusal> refusal = row.parse(text, settings)) {
            return FormProblem{row.setting, refusal};
        }
    }
    if (auto refusal = CheckSnapshotPath(settings.folder, settings.namePattern)) {
        return FormProblem{Setting::NamePattern, refusal};
    }
    return std::nullopt;
}

}  // namespace

SettingsFormCheck CheckSettingsForm(const SettingTexts& texts, const LocalTime& now) {
    SettingsFormCheck check;
    AutosaveSettings settings;
    const std::string& pattern = texts[Setting::NamePattern];
    if (!CheckNamePattern(pattern) &&
        !RowOf(Setting::Format).parse(texts[Setting::Format], settings)) {
        check.nextName = SnapshotBaseName(pattern, now) + "." + ExtensionOf(settings.format);
    }
    check.problem = FirstProblem(texts, settings);
    if (!check.problem) {
        check.settings = settings;
    }
    return check;
}
