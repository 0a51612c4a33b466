#include <windows.h>

#include "Win32Platform.h"
#include "base/win32/Registry.h"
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
    const long result = registry::ansi::Open(HKEY_LOCAL_MACHINE, path, access, opened);
    key = opened;
    return result;
}

long Win32Registry::OpenKey(const char* path, OsHandle& key) {
    HKEY opened = nullptr;
    const long result = registry::ansi::OpenDefault(HKEY_LOCAL_MACHINE, path, opened);
    key = opened;
    return result;
}

OsHandle Win32Registry::CreateKey(const char* path) {
    return registry::ansi::CreateDefault(HKEY_LOCAL_MACHINE, path);
}

long Win32Registry::CreateKeyEx(const char* path, uint32_t access, void* descriptor,
                                OsHandle& key) {
    HKEY created = nullptr;
    const long result =
        registry::ansi::Create(HKEY_LOCAL_MACHINE, path, access, descriptor, created);
    key = created;
    return result;
}

long Win32Registry::QueryValue(OsHandle key, const char* name, void* data, uint32_t& size) {
    DWORD bytes = size;
    const long result = registry::ansi::Query(AsKey(key), name, data, bytes);
    size = bytes;
    return result;
}

long Win32Registry::NotifyValueChange(OsHandle key, OsHandle event) {
    return registry::Watch(AsKey(key), false, static_cast<HANDLE>(event));
}

void Win32Registry::SetDword(OsHandle key, const char* name, uint32_t value) {
    registry::ansi::WriteDword(AsKey(key), name, value);
}

// Owned by the monitor's UniqueRegistryKey, which releases it here.
void Win32Registry::CloseKey(OsHandle key) {
    UniqueHkey{AsKey(key)};
}
