#pragma once

// One value of a key that holds settings, as the settings' reader takes it:
// text (REG_SZ, and REG_EXPAND_SZ where the key may hold one, expanded for
// this user), a number (REG_DWORD), another kind named for the log, or
// missing, also when the key is. Opened with KEY_QUERY_VALUE alone, which a
// standard user holds on their own settings and on the policies.

#include <windows.h>

#include "SettingsStore.h"

enum class TextToExpand { kRefused, kExpanded };

StoredValue ReadRegistryValue(HKEY root, const char* keyPath, const char* name,
                              TextToExpand toExpand);
