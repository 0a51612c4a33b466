#pragma once

// An administrator's policy for the auto-saver: the values of
// SOFTWARE\Policies\Kelvaro under HKEY_LOCAL_MACHINE (for every user) or
// HKEY_CURRENT_USER (Group Policy's user part), which Group Policy and
// Intune write from policy\kelvaro.admx and which a user can't. Read only,
// with a standard user's rights; a text naming variables (REG_EXPAND_SZ,
// such as \\server\share\%USERNAME%) is expanded for this user.

#include <windows.h>

#include "SettingsStore.h"

constexpr char kPolicyKey[] = "SOFTWARE\\Policies\\Kelvaro";

class RegistryPolicyValues : public PolicyValues {
public:
    // `rootName` names the root for the log: "HKLM" or "HKCU".
    RegistryPolicyValues(HKEY root, const char* rootName) : m_root(root), m_rootName(rootName) {}

    StoredValue Value(const char* name) const override;
    std::string Where() const override;

private:
    HKEY m_root;
    const char* m_rootName;
};
