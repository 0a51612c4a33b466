#pragma once

// What the settings window's fields say, checked as the user types through
// the settings' own parsers (SettingsTable.h): the settings they make, or
// the reason they can't be used, and the name the next snapshot would get.

#include <optional>
#include <string>

#include "AutosaveSettings.h"
#include "SettingRefusal.h"

struct SettingsFormFields {
    std::string folder;  // a full path: the window has no working folder
    ImageFileFormat format = ImageFileFormat::png;
    std::string quality;  // as typed; read for JPEG only
    std::string namePattern;
    bool failuresOnly = false;
    bool alsoShow = false;
    bool keep = false;
    bool copy = false;
};

// Why the fields can't be used: a field left empty, or a setting's refusal.
struct FormProblem {
    enum class Field { kFolder, kNamePattern, kQuality };
    Field field;
    std::optional<SettingRefusal> refusal;  // none: the folder is empty
};

struct SettingsFormCheck {
    std::optional<AutosaveSettings> options;  // when the fields can be used
    std::string problem;                      // otherwise, the first reason in words
    std::optional<FormProblem> why;           // and what it is
    std::string nextName;                     // "" while the pattern is refused
};

SettingsFormCheck CheckSettingsForm(const SettingsFormFields& fields, const LocalTime& now);

// The window's English words for a problem.
std::string FormProblemWords(const FormProblem& problem);
