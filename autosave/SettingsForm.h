#pragma once

// What the settings window's fields say, checked as the owner types: the
// settings they make, or the reason they can't be used, and the name the
// next snapshot would get.

#include <optional>
#include <string>

#include "AutosaveOptions.h"
#include "SnapshotFileNames.h"

struct SettingsFormFields {
    std::string folder;  // a full path
    ImageFileFormat format = ImageFileFormat::png;
    std::string quality;  // as typed; read for JPEG only
    std::string namePattern;
    bool failuresOnly = false;
    bool alsoShow = false;
};

struct SettingsFormCheck {
    std::optional<AutosaveOptions> options;  // when the fields can be used
    std::string problem;                     // otherwise, the first reason
    std::string nextName;                    // "" while the pattern is refused
};

SettingsFormCheck CheckSettingsForm(const SettingsFormFields& fields, const LocalTime& now);
