#include "RegistrySettingsStore.h"

#include <windows.h>

#include <vector>

#include "Autostart.h"
#include "KnownFolders.h"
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

const char* TypeName(DWORD type) {
    switch (type) {
        case REG_EXPAND_SZ:
            return "text to expand (REG_EXPAND_SZ)";
        case REG_MULTI_SZ:
            return "a list of texts (REG_MULTI_SZ)";
        case REG_BINARY:
            return "bytes (REG_BINARY)";
        case REG_QWORD:
            return "a 64-bit number (REG_QWORD)";
        default:
            return "a value of another type";
    }
}

}  // namespace

StoredValue RegistrySettingsStore::Value(const char* name) const {
    StoredValue value;
    UniqueHkey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, WideFromUtf8(kUserSettingsKey).c_str(), 0, KEY_QUERY_VALUE,
                      &key.Put()) != ERROR_SUCCESS) {
        return value;
    }
    const std::wstring wideName = WideFromUtf8(name);
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegQueryValueExW(key.Get(), wideName.c_str(), nullptr, &type, nullptr, &size) !=
        ERROR_SUCCESS) {
        return value;
    }
    std::vector<BYTE> data(size + sizeof(wchar_t));
    if (RegQueryValueExW(key.Get(), wideName.c_str(), nullptr, &type, data.data(), &size) !=
        ERROR_SUCCESS) {
        return value;
    }
    if (type == REG_SZ) {
        value.kind = StoredValue::Kind::kText;
        // Bytes past the size read are zero: the text ends there at the latest.
        value.text = Utf8FromWide(reinterpret_cast<const wchar_t*>(data.data()));
    } else if (type == REG_DWORD && size == sizeof(DWORD)) {
        value.kind = StoredValue::Kind::kNumber;
        value.number = *reinterpret_cast<const DWORD*>(data.data());
    } else {
        value.kind = StoredValue::Kind::kOther;
        value.typeName = TypeName(type);
    }
    return value;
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
