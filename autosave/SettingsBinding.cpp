#include "SettingsBinding.h"

void FillForm(FormControls& controls, const AutosaveSettings& settings) {
    for (const SettingRow& row : kSettingRows) {
        const std::string text = row.text(settings);
        switch (row.control) {
            case ControlKind::kEdit:
                controls.SetText(row.controlId, text);
                break;
            case ControlKind::kChoice:
                for (const char* const* choice = row.choices; *choice != nullptr; ++choice) {
                    controls.AddChoice(row.controlId, *choice);
                }
                controls.Choose(row.controlId, text);
                break;
            case ControlKind::kCheck:
                controls.SetChecked(row.controlId, text == row.on);
                break;
            case ControlKind::kRadioPair:
                controls.SetChecked(row.controlId, text != row.on);
                controls.SetChecked(row.secondControlId, text == row.on);
                break;
        }
    }
}

SettingTexts ReadForm(const FormControls& controls) {
    SettingTexts texts;
    for (const SettingRow& row : kSettingRows) {
        std::string& text = texts[row.setting];
        switch (row.control) {
            case ControlKind::kEdit:
                text = controls.Text(row.controlId);
                break;
            case ControlKind::kChoice:
                text = controls.Chosen(row.controlId);
                break;
            case ControlKind::kCheck:
                text = controls.Checked(row.controlId) ? row.on : row.off;
                break;
            case ControlKind::kRadioPair:
                text = controls.Checked(row.secondControlId) ? row.on : row.off;
                break;
        }
    }
    return texts;
}

void EnableControls(FormControls& controls, const SettingTexts& texts,
                    const PolicySet& setByPolicy) {
    for (const SettingRow& row : kSettingRows) {
        const bool enabled = !setByPolicy.Sets(row.setting) &&
                             (row.appliesWhen == nullptr || row.appliesWhen(texts));
        controls.Enable(row.controlId, enabled);
        if (row.secondControlId != 0) {
            controls.Enable(row.secondControlId, enabled);
        }
    }
}

const SettingRow* RowOfControl(int id) {
    for (const SettingRow& row : kSettingRows) {
        if (row.controlId == id || row.secondControlId == id) {
            return &row;
        }
    }
    return nullptr;
}
