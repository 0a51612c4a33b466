#include "RegistrySettingsStore.h"

#include <windows.h>

#include <vector>

#include "Autostart.h"
#include "FolderProbe.h"
#include "KnownFolders.h"
#include "RegistryValue.h"
#include "UserKeys.h"
#include "base/Win32Handles.h"
#include "base/Win32Text.h"

namespace {

std::string Refused(const char* name, LONG error) {
    return UserKeyRefusal(std::string("write HKCU\\") + kUserSettingsKey + "\\" + name, error);
}

LONG Write(const char* name, DWORD type, const void* data, DWORD size) {
    UniqueHkey key;
    LONG result = CreateUserKey(kUserSettingsKey, KEY_SET_VALUE, key);
    if (result == ERROR_SUCCESS) {
        const std::wstring wideName = WideFromUtf8(name);
        result = RegSetValueExW(key.Get(), wideName.c_str(), 0, type,
                                static_cast<const BYTE*>(data), size);
    }
    return result;
}

}  // namespace

StoredValue RegistrySettingsStore::Value(const char* name) const {
    return ReadRegistryValue(HKEY_CURRENT_USER, kUserSettingsKey, name, TextToExpand::kRefused);
}

std::string RegistrySettingsStore::SetText(const char* name, const std::string& value) {
    const std::wstring text = WideFromUtf8(value);
    const LONG result =
        Write(name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    return result == ERROR_SUCCESS ? std::string() : Refused(name, result);
}

std::string RegistrySettingsStore::SetNumber(const char* name, uint32_t value) {
    const DWORD number = value;
    const LONG result = Write(name, REG_DWORD, &number, sizeof number);
    return result == ERROR_SUCCESS ? std::string() : Refused(name, result);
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
    return ::FolderRefusal(folder);
}
