#pragma once

// The monitor's handle kinds for UniqueHandle. Each handle is released
// through the platform interface that made it, so the traits carry that
// interface.

#include "MonitorPlatform.h"
#include "framework/UniqueHandle.h"

struct RegistryKeyTraits {
    using type = OsHandle;
    RegistryApi* registry = nullptr;
    static type Invalid() noexcept { return nullptr; }
    void Close(type key) const noexcept { registry->CloseKey(key); }
};
using UniqueRegistryKey = UniqueHandle<RegistryKeyTraits>;

inline UniqueRegistryKey OwnKey(RegistryApi& registry, OsHandle key) {
    return UniqueRegistryKey(key, RegistryKeyTraits{&registry});
}

// Memory that the access-control calls allocated (LocalAlloc).
struct LocalMemoryTraits {
    using type = void*;
    AccessControlApi* accessControl = nullptr;
    static type Invalid() noexcept { return nullptr; }
    void Close(type memory) const noexcept { accessControl->LocalFree(memory); }
};
using UniqueLocalMemory = UniqueHandle<LocalMemoryTraits>;

inline UniqueLocalMemory OwnLocalMemory(AccessControlApi& accessControl, void* memory = nullptr) {
    return UniqueLocalMemory(memory, LocalMemoryTraits{&accessControl});
}

struct ServiceHandleTraits {
    using type = OsHandle;
    ServiceControlApi* services = nullptr;
    static type Invalid() noexcept { return nullptr; }
    void Close(type handle) const noexcept { services->Close(handle); }
};
using UniqueServiceHandle = UniqueHandle<ServiceHandleTraits>;

inline UniqueServiceHandle OwnServiceHandle(ServiceControlApi& services, OsHandle handle) {
    return UniqueServiceHandle(handle, ServiceHandleTraits{&services});
}
