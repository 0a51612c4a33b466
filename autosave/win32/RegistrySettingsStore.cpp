/*
 * Maps the settings store onto the current user's registry. Text and numbers go through Write to
 * values under kUserSettingsKey, while the "keep every snapshot" switch goes through the autostart
 * functions instead, so it isn't a value that SetNumber writes.
 */
#include "RegistrySettingsStore.h"

#include <windows.h>

#include "Autostart.h"
#include "FolderProbe.h"
#include "KnownFolders.h"
#include "RegistryValue.h"
#include "UserKeys.h"

namespace {

std::string Write(const char* name, const registry::Value& value) {
    return WriteUserValue(kUserSettingsKey, name, value,
                          std::string("write HKCU\\") + kUserSettingsKey + "\\" + name);
}

}  // namespace

StoredValue RegistrySettingsStore::Value(const char* name) const {
    // With kRefused, a REG_EXPAND_SZ value comes back as kOther with its type's name, not as text.
    return ReadRegistryValue(HKEY_CURRENT_USER, kUserSettingsKey, name, TextToExpand::kRefused);
}

std::string RegistrySettingsStore::SetText(const char* name, const std::string& value) {
    return Write(name, registry::TextValue(value));
}

std::string RegistrySettingsStore::SetNumber(const char* name, uint32_t value) {
    return Write(name, registry::DwordValue(value));
}

bool RegistrySettingsStore::Keeping() const {
    return KeepingEverySnapshot();
}

std::string RegistrySettingsStore::SetKeeping(bool keep) {
    return keep ? TurnAutostartOn(RunCommandLine()) : TurnAutostartOff();
}

std::string RegistrySettingsStore::DefaultFolder() const {
    return DefaultSnapshotFolder();
}

std::string RegistrySettingsStore::FolderRefusal(const std::string& folder) const {
    // The leading :: picks the free function; without it the method would call itself endlessly.
    return ::FolderRefusal(folder);
}
