#pragma once

// Where the user's settings are kept, behind a seam: on Windows the values
// of HKCU\Software\Kelvaro and, for "keep every snapshot", the user's Run
// value and the opt-out (win32/RegistrySettingsStore.h); a map in the
// tests. The rules of reading and storing every setting are here.

#include <cstdint>
#include <string>
#include <vector>

#include "AutosaveSettings.h"
#include "SettingsTable.h"

// A stored value as it was found.
struct StoredValue {
    enum class Kind { kMissing, kText, kNumber, kOther };
    Kind kind = Kind::kMissing;
    std::string text;      // kText
    uint32_t number = 0;   // kNumber
    std::string typeName;  // kOther: the registry's name of its type ("REG_BINARY")
    // kText expanded from REG_EXPAND_SZ: a variable it names that isn't set
    // for this user, which stays unexpanded ("" when all are set).
    std::string unsetVariable;
};

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual StoredValue Value(const char* name) const = 0;
    // The reason in words when Windows refused, or "".
    virtual std::string SetText(const char* name, const std::string& value) = 0;
    virtual std::string SetNumber(const char* name, uint32_t value) = 0;
    // Whether a logon of this user starts the auto-saver.
    virtual bool Keeping() const = 0;
    // Starts or stops keeping every snapshot at this user's logons; the
    // reason in words when Windows refused, or "".
    virtual std::string SetKeeping(bool keep) = 0;
    // The folder that an empty Folder stands for; "" when Windows can't
    // name it.
    virtual std::string DefaultFolder() const = 0;
    // Why Windows can't have `folder` (a full path that passed CheckFolder)
    // as the snapshot folder, in its words: a part of it that is a file, a
    // drive or share that isn't there; "" when it is a folder or can be
    // made one. Nothing is made.
    virtual std::string FolderRefusal(const std::string& folder) const = 0;
};

// The values an administrator's policy sets (HKLM, then HKCU
// \SOFTWARE\Policies\Kelvaro), under the settings' own names, read only.
// "Keep every snapshot" is the number KeepEverySnapshot, 1 or 0; a text
// that names variables (REG_EXPAND_SZ) is expanded for the user.
class PolicyValues {
public:
    virtual ~PolicyValues() = default;
    virtual StoredValue Value(const char* name) const = 0;
    // The key, for the log: "HKLM\SOFTWARE\Policies\Kelvaro".
    virtual std::string Where() const = 0;
};

// The policies that weigh, the first first (the machine's, then the user's).
using PolicyList = std::vector<const PolicyValues*>;

// The stored settings over the defaults. A value that can't be used, or is
// stored as another kind than its setting's, keeps its default, and
// `problems` gets a line that names it and says why.
AutosaveSettings ReadSettings(const SettingsStore& store, std::vector<std::string>& problems);
// The same under the policies, in Windows' order: the machine's policy,
// then the user's, then the user's own choice. A policy's value that can't
// be used is logged, and the next source applies: a folder Windows refuses
// too (SettingsStore::FolderRefusal), or one that names a variable the user
// hasn't. `setByPolicy` gets the settings a policy set.
AutosaveSettings ReadSettings(const SettingsStore& store, const PolicyList& policies,
                              std::vector<std::string>& problems, PolicySet& setByPolicy);

// The one writer of the user's choice: every setting of `chosen`, a folder
// equal to the default stored as "" (so that it follows the Pictures folder
// wherever it moves), then "keep every snapshot" when the choice changed
// it from `keptBefore`, what the user chose from. The first refusal in
// words, or "". Callers make the folder absolute first.
std::string StoreSettings(SettingsStore& store, const AutosaveSettings& chosen, bool keptBefore);
// The same, leaving alone the settings a policy set: the user's own choice
// of them stays for when the policy goes.
std::string StoreSettings(SettingsStore& store, const AutosaveSettings& chosen, bool keptBefore,
                          const PolicySet& setByPolicy);
// The same, chosen from what a logon does now.
std::string StoreSettings(SettingsStore& store, const AutosaveSettings& chosen);
