#pragma once

// The auto-saver's settings window: keeping every snapshot on or off, the
// folder (typed, or picked), the format and JPEG quality, the name pattern
// with the name the next snapshot would get, the notifications, and showing
// each snapshot too. OK stays disabled while a field can't be used, and the
// reason shows below the name.

#include <windows.h>

#include <optional>
#include <string>

#include "AutosaveSettings.h"
#include "SettingsStore.h"

class MessageLog;

// Modal to `ownerWindow`, which may be null; starts from `current`, whose
// folder is spelled out; the user's choice on OK, nothing on Cancel. What
// a policy sets shows disabled, with "Set by your administrator". The
// thread must be able to show windows (COM is started on it for the folder
// picker).
// The window follows the apps' theme; `log` hears when its title bar is
// dark.
std::optional<AutosaveSettings> AskSettings(HWND ownerWindow, const AutosaveSettings& current,
                                            const PolicySet& setByPolicy, MessageLog& log);

// The window's title, from its resources: what it is found by, and what
// the settings' own message boxes are called.
std::wstring SettingsTitle();
