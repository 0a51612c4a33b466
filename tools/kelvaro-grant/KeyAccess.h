#pragma once

// The registry keys under HKEY_LOCAL_MACHINE that the grant program acts on,
// and their access lists. It runs elevated, while any user may create keys
// under the camera maker's key: every key is reached one component at a
// time without following a registry link, and a link, or a key that a user
// owns, is refused before anything is read or changed behind it.
//
// Paths are UTF-8 and every call is a wide one, so that a key named in any
// script is reached and named in the log as it is.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "AccessList.h"
#include "base/win32/Handles.h"

// Raised with the failed call's words; the message names the key.
struct KeyAccessError {
    std::string message;
    // Windows' error code; 0 for a refusal of the program's own.
    long error = 0;
    // A key the grant program won't act on, since a user could have placed
    // it (a link, or a key a user owns), rather than a call that failed.
    bool refused = false;
};

// Opens HKLM\path with `access`, refusing a link or a key not owned by
// SYSTEM, Administrators or TrustedInstaller on the way. Null when a key of
// the path is missing.
UniqueHkey OpenTrustedKey(const std::string& path, REGSAM access);
bool TrustedKeyExists(const std::string& path);
// Makes every missing key of the path, from the top, each checked as it is
// reached; `beforeMaking` hears of each one before it is made.
void MakeTrustedKeyPath(const std::string& path,
                        const std::function<void(const std::string&)>& beforeMaking);

// The key's list; none for a key without one, which gives everyone every
// right.
std::optional<acl::List> ReadAccessList(const std::string& path);
// Writes the list as it stands, passing nothing on to the subkeys' lists.
void WriteAccessList(const std::string& path, const acl::List& list);
// One line for each entry of the key's list: "allow|deny SID 0xMASK", then
// " inherited", " passed on" and " to subkeys only" where they apply; and
// first "owner SID".
std::vector<std::string> DescribeAccess(const std::string& path);

// True when the key exists and holds neither values nor subkeys.
bool KeyIsEmpty(const std::string& path);
void DeleteKey(const std::string& path);
// The names of the key's subkeys, in UTF-8, up to the registry's 255
// characters each.
std::vector<std::string> SubkeyNames(const std::string& path);

// The SID text of the key's owner.
std::string OwnerOf(HKEY key);
// A registry link, opened as itself.
bool IsLink(HKEY key);
// The key's own name under HKLM for the log: "HKLM\" and the path.
std::string KeyName(const std::string& path);

// The key's security in SDDL, set as it stands (RegSetKeySecurity passes
// nothing on to the subkeys' lists); Windows' error code, or 0.
long SetSecurityText(HKEY key, SECURITY_INFORMATION what, const std::string& sddl);
