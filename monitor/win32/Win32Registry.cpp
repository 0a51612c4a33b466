#include <windows.h>

#include "Win32Platform.h"

static_assert(KEY_ALL_ACCESS == 0xF003F, "the monitor opens with KEY_ALL_ACCESS");

namespace {
HKEY AsKey(OsHandle key) {
    return static_cast<HKEY>(key);
}
}  // namespace

OsHandle Win32Registry::OpenKeyEx(const char* path) {
    HKEY key = nullptr;
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, m_openAccess, &key);
    return key;
}

long Win32Registry::OpenKey(const char* path, OsHandle& key) {
    HKEY opened = nullptr;
    const LONG result = RegOpenKeyA(HKEY_LOCAL_MACHINE, path, &opened);
    key = opened;
    return result;
}

OsHandle Win32Registry::CreateKey(const char* path) {
    HKEY key = nullptr;
    RegCreateKeyA(HKEY_LOCAL_MACHINE, path, &key);
    return key;
}

OsHandle Win32Registry::CreateKeyEx(const char* path, void* descriptor) {
    SECURITY_ATTRIBUTES attributes = {};
    attributes.nLength = sizeof attributes;
    attributes.lpSecurityDescriptor = descriptor;
    attributes.bInheritHandle = FALSE;
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                    &attributes, &key, nullptr);
    return key;
}

long Win32Registry::QueryValue(OsHandle key, const char* name, void* data, uint32_t& size) {
    DWORD bytes = size;
    const LONG result =
        RegQueryValueExA(AsKey(key), name, nullptr, nullptr, static_cast<BYTE*>(data), &bytes);
    size = bytes;
    return result;
}

void Win32Registry::SetDword(OsHandle key, const char* name, uint32_t value) {
    const DWORD data = value;
    RegSetValueExA(AsKey(key), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                   sizeof data);
}

void Win32Registry::CloseKey(OsHandle key) {
    RegCloseKey(AsKey(key));
}
