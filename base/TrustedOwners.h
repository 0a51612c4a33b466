#pragma once

// The owners a file or a key may have to be trusted by what runs elevated
// or keeps a machine's log: SYSTEM, Administrators and TrustedInstaller,
// the owners only an administrator or the system can be. Named by SID in
// its text form, since the groups' names are translated.

#include <string>

bool IsTrustedOwner(const std::string& sid);
