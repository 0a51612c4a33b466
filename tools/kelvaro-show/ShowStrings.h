#pragma once

// kelvaro-show's texts in its string table (ShowResources.rc and the
// translations of lang/). A text with %1 is filled in by FormatText.

#define IDS_NO_SNAPSHOT_YET 100
#define IDS_CANT_BE_SHOWN 101  // %1 why
#define IDS_CANT_BE_READ 102   // %1 why
#define IDS_TOO_LARGE 103
#define IDS_VIEWER_CANT_START 104  // %1 why
#define IDS_VIEWER_NOT_READY 105   // %1 how many seconds
// The Start menu's entries, which the package names by these numbers: its
// Shortcut table's DisplayResourceId (scripts/dist) is one of them.
#define IDS_START_MENU_KELVARO 110
#define IDS_START_MENU_SETTINGS 111
#define IDS_START_MENU_SNAPSHOTS 112
#define IDS_START_MENU_KEEP 113
#define IDS_START_MENU_STOP_KEEPING 114
#define IDS_START_MENU_README 115
