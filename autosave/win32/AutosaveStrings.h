#pragma once

// The auto-saver's texts in its string table (AutosaveResources.rc and the
// translations of lang/), shared by the resource script and the code. A
// text with %1 ... %9 is filled in by FormatText.

// The notification-area icons (the program's own is 1): keeping every
// snapshot, and waiting for the camera, for a light and a dark taskbar.
#define IDI_TRAY_KEEPING_LIGHT 2
#define IDI_TRAY_KEEPING_DARK 3
#define IDI_TRAY_WAITING_LIGHT 4
#define IDI_TRAY_WAITING_DARK 5

// The settings window.
#define IDS_SETTINGS_TITLE 200
#define IDS_PICK_FOLDER_TITLE 201
#define IDS_FORMAT_PNG 202
#define IDS_FORMAT_JPEG 203
#define IDS_FORMAT_BMP 204
#define IDS_NEXT_SNAPSHOT 205  // %1 the name
#define IDS_CHOOSE_A_FOLDER 206
#define IDS_FOLDER_NOT_FULL 207  // %1 the folder
#define IDS_NAME_CANT_NAME 208   // %1 why (IDS_NAME_...)
#define IDS_QUALITY_RANGE 209
#define IDS_NAME_NO_FIELD 210  // %1 the "%" and what follows it
#define IDS_NAME_CONTROL 211
#define IDS_NAME_FORBIDDEN 212  // %1 the character
#define IDS_NAME_EMPTY 213
#define IDS_NAME_DOT_OR_SPACE 214
#define IDS_NAME_DEVICE 215  // %1 the name
// The settings' message boxes.
#define IDS_NOT_STORED 216  // %1 the log that says why
#define IDS_CANT_START 217  // %1 the log that says why
// The notification-area icon: its tooltip, its menu, its notifications.
#define IDS_TOOLTIP 218  // %1 the folder
#define IDS_MENU_OPEN_FOLDER 219
#define IDS_MENU_SETTINGS 220
#define IDS_MENU_STOP_KEEPING 221
#define IDS_SAVED 222
#define IDS_SAVED_MANY 223  // %1 how many
#define IDS_SAVED_LAST 224  // %1 the file's name
#define IDS_NOT_SAVED 225
#define IDS_NOT_SAVED_SHOWN 226  // %1 why
#define IDS_NOT_SAVED_LOST 227   // %1 why
// The settings window's further refusals.
#define IDS_FOLDER_CANT_BE_USED 228  // %1 why (IDS_NAME_...)
#define IDS_FOLDER_TOO_LONG 229      // %1 the folder's length, %2 the longest
#define IDS_NAME_TOO_LONG 230        // %1 the name's length, %2 the longest
#define IDS_PATH_TOO_LONG 231        // %1 a picture's path's length, %2 the longest
// The icon's tooltip while no camera is served, and the reason a save in
// progress gives Windows for holding up the end of the session.
#define IDS_TOOLTIP_WAITING 232
#define IDS_SAVING_SNAPSHOT 233
// A name pattern whose folders would leave the snapshot folder.
#define IDS_NAME_LEAVES_FOLDER 234  // %1 the name
