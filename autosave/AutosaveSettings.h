#pragma once

// The user's settings of the auto-saver: where and how each snapshot is
// saved, what is told, and whether every snapshot is kept at each logon.
// Each setting is one row of SettingRows.h, which declares its field here,
// its default, and how every reader reads, stores and shows it
// (SettingsTable.h).

#include <array>
#include <cstddef>
#include <string>

#include "SettingRows.h"
#include "image/SnapshotFiles.h"

// Each setting by its name.
enum class Setting {
#define KELVARO_SETTING_NAME(Name, ...) Name,
    KELVARO_AUTOSAVE_SETTINGS(KELVARO_SETTING_NAME)
#undef KELVARO_SETTING_NAME
};
#define KELVARO_SETTING_ONE(...) +1
constexpr size_t kSettingCount = 0 KELVARO_AUTOSAVE_SETTINGS(KELVARO_SETTING_ONE);
#undef KELVARO_SETTING_ONE

struct AutosaveSettings {
    // Every setting at its row's default.
    AutosaveSettings();

#define KELVARO_SETTING_FIELD(Name, field, Type, ...) Type field{};
    KELVARO_AUTOSAVE_SETTINGS(KELVARO_SETTING_FIELD)
#undef KELVARO_SETTING_FIELD
};

// Each setting as text its codec reads: what the settings window's
// controls say.
struct SettingTexts {
    std::array<std::string, kSettingCount> texts;
    std::string& operator[](Setting setting) { return texts[static_cast<size_t>(setting)]; }
    const std::string& operator[](Setting setting) const {
        return texts[static_cast<size_t>(setting)];
    }
};

// The saving in words, for the log: "saving png files named ... into
// FOLDER", and whether the viewer shows each snapshot too.
std::string DescribeSaving(const AutosaveSettings& settings, const std::string& folder);
