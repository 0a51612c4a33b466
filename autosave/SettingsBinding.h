#pragma once

// The settings window's controls bound to the settings' rows: each row's
// control shows its setting, says it back as text its codec reads, and is
// disabled where a policy sets it or the window doesn't read it. The
// controls are a seam: the window's own on Windows, a map in the tests.

#include <string>

#include "AutosaveSettings.h"
#include "SettingsTable.h"

class FormControls {
public:
    virtual ~FormControls() = default;
    virtual std::string Text(int id) const = 0;
    virtual void SetText(int id, const std::string& text) = 0;
    virtual bool Checked(int id) const = 0;
    virtual void SetChecked(int id, bool checked) = 0;
    // A list box's entries: each a choice's text, which the window words.
    virtual void AddChoice(int id, const std::string& choice) = 0;
    virtual void Choose(int id, const std::string& choice) = 0;
    // The choice's text; "" for none.
    virtual std::string Chosen(int id) const = 0;
    virtual void Enable(int id, bool enabled) = 0;
};

// Shows `settings` in the controls.
void FillForm(FormControls& controls, const AutosaveSettings& settings);
// What the controls say, each as its row's codec reads it.
SettingTexts ReadForm(const FormControls& controls);
// Enables the controls the window reads now (the JPEG quality with JPEG
// only), and disables those a policy sets.
void EnableControls(FormControls& controls, const SettingTexts& texts,
                    const PolicySet& setByPolicy);
// The row whose control has the id, if any.
const SettingRow* RowOfControl(int id);
