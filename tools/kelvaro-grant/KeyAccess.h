#pragma once

// The registry keys under HKEY_LOCAL_MACHINE that the grant program acts on,
// and their access lists. It runs elevated, while any user may create keys
// under the camera maker's key: every key is reached one component at a
// time without following a registry link, and a link, or a key that a user
// owns, is refused before anything is read or changed behind it.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "base/Win32Handles.h"

// Raised with the failed call's words; the message names the key.
// `refused`: a key the grant program won't act on, since a user could have
// placed it, rather than a call that failed.
struct KeyAccessError {
    std::string message;
    bool refused = false;
};

// Opens HKLM\path with `access`, refusing a link or a key not owned by
// SYSTEM, Administrators or TrustedInstaller on the way. Null when a key of
// the path is missing.
UniqueHkey OpenTrustedKey(const std::string& path, REGSAM access);
bool TrustedKeyExists(const std::string& path);
// Makes every missing key of the path, from the top, each checked as it is
// reached; returns the paths it made, top first.
std::vector<std::string> MakeTrustedKeyPath(const std::string& path);

// One entry of an access list, to look for, add or take out exactly.
struct AccessEntry {
    BYTE type;   // ACCESS_ALLOWED_ACE_TYPE or ACCESS_DENIED_ACE_TYPE
    BYTE flags;  // inheritance
    DWORD mask;
    std::string sid;
};
bool HoldsEntry(const std::string& path, const AccessEntry& entry);
// Adds the entries in the list's order: denials first, then allowances,
// each before the inherited ones.
void AddEntry(const std::string& path, const AccessEntry& entry);
// Takes out every entry equal to `entry`.
void RemoveEntry(const std::string& path, const AccessEntry& entry);

// The rights of the key's own Users entry (not inherited, not passed on);
// 0 without one. None for a key without a list, which gives everyone every
// right.
std::optional<DWORD> UsersOwnRights(const std::string& path);
// Makes the key's own Users entry hold exactly `rights` (none: no entry);
// inherited entries and other trustees stay.
void SetUsersOwnRights(const std::string& path, DWORD rights);
// One line for each entry of the key's list: "allow|deny SID 0xMASK", then
// " inherited", " passed on" and " to subkeys only" where they apply; and
// first "owner SID".
std::vector<std::string> DescribeAccess(const std::string& path);

// True when the key exists and holds neither values nor subkeys.
bool KeyIsEmpty(const std::string& path);
void DeleteKey(const std::string& path);
// The names of the key's subkeys.
std::vector<std::string> SubkeyNames(const std::string& path);

// The SID text of the key's owner.
std::string OwnerOf(HKEY key);
bool IsTrustedOwner(const std::string& sid);
// A registry link, opened as itself.
bool IsLink(HKEY key);

// The key's whole security descriptor, in SDDL, set without passing
// anything on to its subkeys' lists.
void SetSecurityText(HKEY key, const std::string& path, SECURITY_INFORMATION what,
                     const std::string& sddl);
