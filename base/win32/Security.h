#pragma once

// Owners and SIDs as Windows hands them out, for the rule of
// base/TrustedOwners.h.

#include <windows.h>

#include <string>

// The SID in its text form ("S-1-5-18"); "?" when Windows can't word it.
std::string SidText(PSID sid);
// Whether the SID is this process's own user.
bool IsThisUser(PSID sid);
// Trusted (base/TrustedOwners.h): SYSTEM, Administrators, TrustedInstaller.
bool IsTrustedOwner(PSID owner);
