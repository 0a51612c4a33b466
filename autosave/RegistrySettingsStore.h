#pragma once

// The settings' key of the signed-in user, HKCU\Software\Kelvaro, opened
// with a standard user's rights: read at each start, written by the
// settings window and `--autostart on`.

#include "AutosaveSettings.h"

class RegistrySettingsStore : public SettingsStore {
public:
    std::optional<std::string> Text(const char* name) const override;
    std::optional<uint32_t> Number(const char* name) const override;
    std::string SetText(const char* name, const std::string& value) override;
    std::string SetNumber(const char* name, uint32_t value) override;
};
