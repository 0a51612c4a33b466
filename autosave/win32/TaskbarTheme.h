#pragma once

// What the taskbar and the screen say, as the auto-saver's notification-area
// icon follows them: the taskbar's look, the small icon's size at a
// window's DPI, and an icon in the system's colour.

#include <windows.h>

#include "TrayLook.h"
#include "base/win32/Handles.h"

// High contrast, then the taskbar's own theme (SystemUsesLightTheme,
// base/win32/Theme.h).
TaskbarLook CurrentTaskbarLook();

// The small icon's side at the window's DPI (Windows 10 1607 on), or at
// the system's.
int SmallIconSize(HWND window);
// The icon with each pixel in `colour`, its transparency kept; null when
// the icon's bitmaps can't be read.
UniqueIcon RecolouredIcon(HICON icon, COLORREF colour);
