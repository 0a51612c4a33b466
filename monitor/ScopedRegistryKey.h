/*
 * Takes over an open key and lends it out through Get; a null key may be held and is not closed.
 */
#pragma once

#include "MonitorPlatform.h"

// Closes a registry key when it goes out of scope.
class ScopedRegistryKey {
public:
    ScopedRegistryKey(RegistryApi& registry, OsHandle key) : m_registry(registry), m_key(key) {}
    ~ScopedRegistryKey() {
        if (m_key != nullptr) {
            m_registry.CloseKey(m_key);
        }
    }
    // A copy would close the same key twice.
    ScopedRegistryKey(const ScopedRegistryKey&) = delete;
    ScopedRegistryKey& operator=(const ScopedRegistryKey&) = delete;

    OsHandle Get() const { return m_key; }

private:
    RegistryApi& m_registry;
    OsHandle m_key;
};
