#pragma once

// The settings' key of the signed-in user, HKCU\Software\Kelvaro, opened
// with a standard user's rights: read at each start, written by the
// settings window and `--autostart on`.

#include <windows.h>

#include "AutosaveSettings.h"
#include "base/Win32Handles.h"

// Opens (making it when missing) a key of HKEY_CURRENT_USER with `access`.
LONG CreateUserKey(const char* path, REGSAM access, UniqueHkey& key);

// "cannot WHAT: the system's words (system error N)", for a refused call.
std::string UserKeyRefusal(const std::string& what, LONG error);

// A REG_SZ value of the user's key `key`, as UTF-8; nothing when it is
// missing or of another kind.
std::optional<std::string> UserTextValue(const char* key, const char* name);

class RegistrySettingsStore : public SettingsStore {
public:
    std::optional<std::string> Text(const char* name) const override;
    std::optional<uint32_t> Number(const char* name) const override;
    std::string SetText(const char* name, const std::string& value) override;
    std::string SetNumber(const char* name, uint32_t value) override;
};
