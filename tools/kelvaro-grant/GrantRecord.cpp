#include "GrantRecord.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "KeyAccess.h"
#include "base/Win32Handles.h"

namespace {

constexpr char kRecordKey[] = "SOFTWARE\\Kelvaro";
constexpr char kGranted[] = "GrantedKeys";
constexpr char kCreated[] = "CreatedKeys";

std::vector<std::string> ReadList(HKEY key, const char* name) {
    DWORD bytes = 0;
    if (RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &bytes) != ERROR_SUCCESS) {
        return {};
    }
    std::vector<char> text(bytes + 2, '\0');
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()),
                         &bytes) != ERROR_SUCCESS) {
        return {};
    }
    std::vector<std::string> list;
    for (const char* item = text.data(); *item != '\0'; item += std::strlen(item) + 1) {
        list.emplace_back(item);
    }
    return list;
}

void WriteList(HKEY key, const char* name, const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& item : list) {
        text += item;
        text += '\0';
    }
    text += '\0';
    const LONG result =
        RegSetValueExA(key, name, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(text.data()),
                       static_cast<DWORD>(text.size()));
    if (result != ERROR_SUCCESS) {
        throw KeyAccessError{std::string("cannot write ") + name + " to HKLM\\" + kRecordKey +
                             " (error " + std::to_string(result) + ")"};
    }
}

}  // namespace

GrantRecord GrantRecord::Read() {
    UniqueHkey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRecordKey, 0, KEY_QUERY_VALUE, &key.Put()) !=
        ERROR_SUCCESS) {
        return {};
    }
    return {ReadList(key.Get(), kGranted), ReadList(key.Get(), kCreated)};
}

void GrantRecord::Write() const {
    UniqueHkey key;
    const LONG result =
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, kRecordKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &key.Put(), nullptr);
    if (result != ERROR_SUCCESS) {
        throw KeyAccessError{std::string("cannot create HKLM\\") + kRecordKey + " (error " +
                             std::to_string(result) + ")"};
    }
    WriteList(key.Get(), kGranted, granted);
    WriteList(key.Get(), kCreated, created);
}

void GrantRecord::Erase() {
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRecordKey);
}

void GrantRecord::Note(std::vector<std::string>& list, const std::string& path) {
    if (std::find(list.begin(), list.end(), path) == list.end()) {
        list.push_back(path);
    }
}
