#pragma once

// Resource IDs of kelvaro.exe.
#define IDR_MAINFRAME 128  // the frame's menu, icon and title string
#define IDD_ABOUTBOX 100
// The Save As filter's one description; its pattern is always *.bmp.
#define IDS_BITMAP_FILTER 129

#define ID_FILE_SAVE_AS_CMD 0xE103
#define ID_APP_ABOUT_CMD 0xE140
#define ID_APP_EXIT_CMD 0xE141
