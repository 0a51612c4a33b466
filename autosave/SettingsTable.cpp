#include "SettingsTable.h"

const SettingRow kSettingRows[kSettingCount] = {
#define KELVARO_SETTING_ROW(Name, field, Type, Codec, kind, defaultText, defaultInWords,       \
                            optionForm, option, optionValue, help, control, controlId,         \
                            secondControlId, appliesWhen)                                      \
    {Setting::Name,                                                                            \
     #Name,                                                                                    \
     StoredKind::kind,                                                                         \
     defaultText,                                                                              \
     defaultInWords,                                                                           \
     [](const std::string& text, AutosaveSettings& s) { return Codec::Parse(text, s.field); }, \
     [](const AutosaveSettings& s) { return Codec::Text(s.field); },                           \
     Codec::kOn,                                                                               \
     Codec::kOff,                                                                              \
     Codec::kChoices,                                                                          \
     OptionForm::optionForm,                                                                   \
     option,                                                                                   \
     optionValue,                                                                              \
     help,                                                                                     \
     ControlKind::control,                                                                     \
     controlId,                                                                                \
     secondControlId,                                                                          \
     appliesWhen},
    KELVARO_AUTOSAVE_SETTINGS(KELVARO_SETTING_ROW)
#undef KELVARO_SETTING_ROW
};

std::string SettingRow::DefaultInWords() const {
    if (defaultInWords != nullptr) {
        return defaultInWords;
    }
    const std::string text = defaultText;
    return text.find(' ') == std::string::npos ? text : "\"" + text + "\"";
}

const SettingRow& RowOf(Setting setting) {
    return kSettingRows[static_cast<size_t>(setting)];
}

bool SaveAlike(const AutosaveSettings& a, const AutosaveSettings& b) {
    for (const SettingRow& row : kSettingRows) {
        if (row.kind != StoredKind::kKeep && row.text(a) != row.text(b)) {
            return false;
        }
    }
    return true;
}

bool IsJpeg(const SettingTexts& texts) {
    AutosaveSettings settings;
    return !RowOf(Setting::Format).parse(texts[Setting::Format], settings) &&
           settings.format == ImageFileFormat::jpg;
}

PolicySet::PolicySet(std::initializer_list<Setting> settings) {
    for (const Setting setting : settings) {
        Add(setting);
    }
}
