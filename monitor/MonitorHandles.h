#pragma once

// The monitor's handle kinds for UniqueHandle. Each handle is released
// through the platform interface that made it, so the traits carry that
// interface.

#include "MonitorPlatform.h"
#include "base/UniqueHandle.h"

template <class Api, void (Api::*Release)(OsHandle)>
struct ReleasedThrough {
    using type = OsHandle;
    Api* api = nullptr;
    static type Invalid() noexcept { return nullptr; }
    void Close(type handle) const noexcept { (api->*Release)(handle); }
};

using UniqueRegistryKey = UniqueHandle<ReleasedThrough<RegistryApi, &RegistryApi::CloseKey>>;
// Memory that the access-control calls allocated (LocalAlloc).
using UniqueLocalMemory =
    UniqueHandle<ReleasedThrough<AccessControlApi, &AccessControlApi::LocalFree>>;
using UniqueServiceHandle =
    UniqueHandle<ReleasedThrough<ServiceControlApi, &ServiceControlApi::Close>>;

inline UniqueRegistryKey OwnKey(RegistryApi& registry, OsHandle key) {
    return UniqueRegistryKey(key, {&registry});
}

inline UniqueLocalMemory OwnLocalMemory(AccessControlApi& accessControl, void* memory = nullptr) {
    return UniqueLocalMemory(memory, {&accessControl});
}

inline UniqueServiceHandle OwnServiceHandle(ServiceControlApi& services, OsHandle handle) {
    return UniqueServiceHandle(handle, {&services});
}
