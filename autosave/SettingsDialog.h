#pragma once

// The auto-saver's settings window: keeping every snapshot on or off, the
// folder (typed, or picked), the format and JPEG quality, the name pattern
// with the name the next snapshot would get, the notifications, and showing
// each snapshot too. OK stays disabled while a field can't be used, and the
// reason shows below the name.

#include <windows.h>

#include <optional>

#include "AutosaveOptions.h"

struct SettingsChoice {
    AutosaveOptions options;  // the folder as a full path
    bool keep = false;        // every snapshot is kept at each logon
};

// Modal to `owner`, which may be null; the owner's choice on OK, nothing on
// Cancel. The thread must be able to show windows (COM is started on it for
// the folder picker).
std::optional<SettingsChoice> AskSettings(HWND owner, const SettingsChoice& current);
