/*
 * Carries out registry calls under HKEY_LOCAL_MACHINE for callers that hold keys only as OsHandle.
 * Opening or creating a key yields the handle that the value calls take, until CloseKey ends its
 * use. Functions returning long pass on Win32's own code, where ERROR_SUCCESS is 0.
 */
#include <windows.h>

#include "Win32Platform.h"
#include "monitor/CameraDriverInterface.h"

// The masks go to Win32 unconverted, so a differing value would ask for other rights; the build
// stops instead.
static_assert(camera::kKeyQueryValue == KEY_QUERY_VALUE && camera::kKeySetValue == KEY_SET_VALUE &&
                  camera::kKeyCreateSubKey == KEY_CREATE_SUB_KEY &&
                  camera::kKeyNotify == KEY_NOTIFY,
              "the rights the monitor asks for are Win32's");

namespace {
HKEY AsKey(OsHandle key) {
    return static_cast<HKEY>(key);
}
}  // namespace

long Win32Registry::OpenKeyEx(const char* path, uint32_t access, OsHandle& key) {
    HKEY opened = nullptr;
    const LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, access, &opened);
    // A failed open clears key, so the caller can't go on with a handle from an earlier call.
    key = result == ERROR_SUCCESS ? opened : nullptr;
    return result;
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

long Win32Registry::CreateKeyEx(const char* path, uint32_t access, void* descriptor,
                                OsHandle& key) {
    SECURITY_ATTRIBUTES attributes = {};
    attributes.nLength = sizeof attributes;
    // Used only when the key is created here; a key that exists keeps its own security.
    attributes.lpSecurityDescriptor = descriptor;
    attributes.bInheritHandle = FALSE;
    HKEY created = nullptr;
    const LONG result =
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                        &attributes, &created, nullptr);
    key = result == ERROR_SUCCESS ? created : nullptr;
    return result;
}

long Win32Registry::QueryValue(OsHandle key, const char* name, void* data, uint32_t& size) {
    DWORD bytes = size;
    const LONG result =
        RegQueryValueExA(AsKey(key), name, nullptr, nullptr, static_cast<BYTE*>(data), &bytes);
    // In, size is the buffer's capacity; out, the value's length. A 10-byte value with a capacity
    // of 4 gives ERROR_MORE_DATA and a size of 10.
    size = bytes;
    return result;
}

// Returns at once and signals the event at the next value change in this key, subkeys excluded.
// Each call reports one change, so watching on takes another call.
long Win32Registry::NotifyValueChange(OsHandle key, OsHandle event) {
    return RegNotifyChangeKeyValue(AsKey(key), FALSE, REG_NOTIFY_CHANGE_LAST_SET,
                                   static_cast<HANDLE>(event), TRUE);
}

void Win32Registry::SetDword(OsHandle key, const char* name, uint32_t value) {
    const DWORD data = value;
    RegSetValueExA(AsKey(key), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                   sizeof data);
}

void Win32Registry::CloseKey(OsHandle key) {
    RegCloseKey(AsKey(key));
}
