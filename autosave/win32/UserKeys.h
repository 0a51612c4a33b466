#pragma once

// The signed-in user's values under HKEY_CURRENT_USER, read, written and
// deleted with a standard user's rights (the key made when missing, with
// set-value rights alone), and a refusal worded for the log.

#include <string>

#include "base/win32/Registry.h"

// The value as it is stored; not found when the key or the value is
// missing.
registry::Value UserValue(const char* key, const char* name);
// Writes it: the refusal in the log's words ("cannot WHAT: ... (system
// error N)"), or "".
std::string WriteUserValue(const char* key, const char* name, const registry::Value& value,
                           const std::string& what);
// Deletes it: a value missing is no refusal.
std::string DeleteUserValue(const char* key, const char* name, const std::string& what);
