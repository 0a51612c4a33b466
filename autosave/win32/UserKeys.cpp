#include "UserKeys.h"

#include <vector>

#include "base/SystemErrorText.h"
#include "base/Win32Text.h"

LONG CreateUserKey(const char* path, REGSAM access, UniqueHkey& key) {
    return RegCreateKeyExW(HKEY_CURRENT_USER, WideFromUtf8(path).c_str(), 0, nullptr,
                           REG_OPTION_NON_VOLATILE, access, nullptr, &key.Put(), nullptr);
}

std::string UserKeyRefusal(const std::string& what, LONG error) {
    return "cannot " + what + ": " + SystemErrorText(error) + " (system error " +
           std::to_string(error) + ")";
}

std::optional<std::string> UserTextValue(const char* key, const char* name) {
    const std::wstring wideKey = WideFromUtf8(key);
    const std::wstring value = WideFromUtf8(name);
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, wideKey.c_str(), value.c_str(), RRF_RT_REG_SZ, nullptr,
                     nullptr, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::vector<wchar_t> text(size / sizeof(wchar_t) + 1);
    size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_CURRENT_USER, wideKey.c_str(), value.c_str(), RRF_RT_REG_SZ, nullptr,
                     text.data(), &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return Utf8FromWide(text.data());
}
