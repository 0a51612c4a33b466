#pragma once

// What the grant program did, kept in HKLM\SOFTWARE\Kelvaro so that the
// uninstall takes back exactly that: the keys whose Users entry it added,
// and the key paths it made before the driver did.

#include <string>
#include <vector>

struct GrantRecord {
    std::vector<std::string> granted;
    std::vector<std::string> created;  // top first

    static GrantRecord Read();
    void Write() const;
    static void Erase();
    // Adds `path` to `list` unless it is there already.
    static void Note(std::vector<std::string>& list, const std::string& path);
};
