#pragma once

// The user's settings where Windows keeps them: the values of
// HKCU\Software\Kelvaro, opened with a standard user's rights, and "keep
// every snapshot" as the Run value and the opt-out (Autostart.h). Read at
// each start, written by the settings window and `--autostart`.

#include "SettingsStore.h"

class RegistrySettingsStore : public SettingsStore {
public:
    StoredValue Value(const char* name) const override;
    std::string SetText(const char* name, const std::string& value) override;
    std::string SetNumber(const char* name, uint32_t value) override;
    bool Keeping() const override;
    std::string SetKeeping(bool keep) override;
    std::string DefaultFolder() const override;
    std::string FolderRefusal(const std::string& folder) const override;
};
