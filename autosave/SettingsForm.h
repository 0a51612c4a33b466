#pragma once

// What the settings window's controls say, checked as the user types
// through the settings' own rows (SettingsTable.h): the settings they make,
// or why they can't be used, and the name the next snapshot would get.

#include <optional>
#include <string>

#include "AutosaveSettings.h"
#include "SettingRefusal.h"
#include "SnapshotFileNames.h"

// Why the controls can't be used: a setting's refusal, or a folder left
// empty (the window spells the default folder out, so none is no choice).
struct FormProblem {
    Setting setting;                        // whose control shows the problem
    std::optional<SettingRefusal> refusal;  // none: the control is empty
};

struct SettingsFormCheck {
    std::optional<AutosaveSettings> settings;  // when the controls can be used
    std::optional<FormProblem> problem;        // otherwise, the first
    std::string nextName;                      // "" while the pattern is refused
};

SettingsFormCheck CheckSettingsForm(const SettingTexts& texts, const LocalTime& now);
