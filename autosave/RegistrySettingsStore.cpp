/*
 * Keeps settings as values of one key under HKEY_CURRENT_USER. Reads go straight to RegGetValue
 * and give nothing on any error, so a missing value, one of another type and a refused read look
 * alike to the caller. Writes open the key first, making it when missing, set one value, and turn
 * an error into a sentence that names the value; an empty string means success.
 */
#include "RegistrySettingsStore.h"

#include <windows.h>

#include <vector>

#include "Autostart.h"
#include "base/SystemErrorText.h"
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
        // Reached only with an open key, so the result holds the error of whichever of the two
        // calls was refused.
        result = RegSetValueExW(key.Get(), wideName.c_str(), 0, type,
                                static_cast<const BYTE*>(data), size);
    }
    return result;
}

}  // namespace

LONG CreateUserKey(const char* path, REGSAM access, UniqueHkey& key) {
    return RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                           nullptr, &key.Put(), nullptr);
}

std::string UserKeyRefusal(const std::string& what, LONG error) {
    return "cannot " + what + ": " + SystemErrorText(error) + " (system error " +
           std::to_string(error) + ")";
}

std::optional<std::string> UserTextValue(const char* key, const char* name) {
    const std::wstring wideKey = WideFromUtf8(key);
    const std::wstring value = WideFromUtf8(name);
    DWORD size = 0;
    // The first call has no buffer and only asks for the size in bytes.
    if (RegGetValueW(HKEY_CURRENT_USER, wideKey.c_str(), value.c_str(), RRF_RT_REG_SZ, nullptr,
                     nullptr, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // The size is in bytes and counts the terminating null: "abc" needs at least 8, which makes 8
    // / 2 + 1 = 5 characters here.
    std::vector<wchar_t> text(size / sizeof(wchar_t) + 1);
    size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    // A value that has outgrown the buffer since the first call is refused here, and reads as
    // nothing.
    if (RegGetValueW(HKEY_CURRENT_USER, wideKey.c_str(), value.c_str(), RRF_RT_REG_SZ, nullptr,
                     text.data(), &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return Utf8FromWide(text.data());
}

std::optional<std::string> RegistrySettingsStore::Text(const char* name) const {
    return UserTextValue(kUserSettingsKey, name);
}

std::optional<uint32_t> RegistrySettingsStore::Number(const char* name) const {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueA(HKEY_CURRENT_USER, kUserSettingsKey, name, RRF_RT_REG_DWORD, nullptr, &value,
                     &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

std::string RegistrySettingsStore::SetText(const char* name, const std::string& value) {
    const std::wstring text = WideFromUtf8(value);
    // REG_SZ data is counted in bytes with its null: "abc" is written as (3 + 1) * 2 = 8.
    const LONG result =
        Write(name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    return result == ERROR_SUCCESS ? std::string() : Refused(name, result);
}

std::string RegistrySettingsStore::SetNumber(const char* name, uint32_t value) {
    const DWORD number = value;
    const LONG result = Write(name, REG_DWORD, &number, sizeof number);
    return result == ERROR_SUCCESS ? std::string() : Refused(name, result);
}
