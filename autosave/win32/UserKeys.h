#pragma once

// The signed-in user's keys under HKEY_CURRENT_USER, opened with a
// standard user's rights: how they are opened, how a refusal is worded, and
// a text value read.

#include <windows.h>

#include <optional>
#include <string>

#include "base/Win32Handles.h"

// Opens (making it when missing) a key of HKEY_CURRENT_USER with `access`.
LONG CreateUserKey(const char* path, REGSAM access, UniqueHkey& key);

// "cannot WHAT: the system's words (system error N)", for a refused call.
std::string UserKeyRefusal(const std::string& what, LONG error);

// A REG_SZ value of the user's key `key`, as UTF-8; nothing when it is
// missing or of another kind.
std::optional<std::string> UserTextValue(const char* key, const char* name);
