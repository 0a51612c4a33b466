#pragma once

// The access lists of registry keys under HKEY_LOCAL_MACHINE, as the grant
// program changes them: one allow entry for BUILTIN\Users (by its SID) on a
// key alone, never inherited by its subkeys.

#include <windows.h>

#include <string>
#include <vector>

// Raised with the failed call's words; the message names the key.
struct KeyAccessError {
    std::string message;
};

// Whether the key's list already lets Users have `rights` through an entry
// of its own (not inherited, not passed on).
bool UsersHold(const std::string& path, DWORD rights);
// Adds `rights` for Users to the key's own entry, making it if needed.
void GrantUsers(const std::string& path, DWORD rights);
// Takes `rights` out of the key's own Users entry, and the entry out when
// nothing is left; inherited entries and other trustees stay.
void RevokeFromUsers(const std::string& path, DWORD rights);
// One line for each entry of the key's list: "allow|deny SID 0xMASK", then
// " inherited" and " passed on" where they apply.
std::vector<std::string> DescribeAccess(const std::string& path);

// Makes every missing key of the path, from the top; returns the paths it
// made, top first.
std::vector<std::string> MakeKeyPath(const std::string& path);
// True when the key exists and holds neither values nor subkeys.
bool KeyIsEmpty(const std::string& path);
bool KeyExists(const std::string& path);
void DeleteKey(const std::string& path);
