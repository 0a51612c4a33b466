#pragma once

// The notification-area icon's menu and tooltip, in the user's language,
// from the texts of `strings` (the auto-saver's module; a test loads them
// from the program's file).

#include <windows.h>

#include <string>

constexpr UINT kOpenFolderCommand = 1;
constexpr UINT kStopKeepingCommand = 2;
constexpr UINT kSettingsCommand = 3;

// "Open the snapshot folder", "Settings...", a separator, "Stop keeping
// every snapshot" (greyed unless `canStopKeeping`); null when Windows
// refused a menu.
HMENU MakeTrayMenu(HINSTANCE strings, bool canStopKeeping = true);

// The room of a tooltip, in UTF-16 units.
constexpr size_t kTooltipRoom = 127;

// While the snapshots are kept, "Kelvaro keeps every snapshot in FOLDER",
// cut to the room of a tooltip: a long folder keeps its end, which names
// it, cut at a whole character. Otherwise "Kelvaro is waiting for the
// camera".
std::wstring TrayTooltip(HINSTANCE strings, const std::string& folder, bool keeping = true);
