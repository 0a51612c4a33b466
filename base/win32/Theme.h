#pragma once

// Windows' theme as a program's own windows follow it: the apps' and the
// taskbar's light or dark choice (HKCU\...\Themes\Personalize), high
// contrast, and a title bar that follows the apps' choice.

#include <windows.h>

#include <cstdint>
#include <optional>

// A value of the Personalize key: AppsUseLightTheme, SystemUsesLightTheme;
// nothing where Windows has none (before Windows 10 1809 and 1903).
std::optional<uint32_t> PersonalizeValue(const char* name);
bool HighContrastOn();
// The apps' theme is dark, and no high contrast is on.
bool AppsUseDarkTheme();
// Whether a WM_SETTINGCHANGE to `window` tells of a change of theme or
// contrast: its text "ImmersiveColorSet", or SPI_SETHIGHCONTRAST. The text
// comes in the window's own characters: Windows converts it for an ANSI
// window.
bool IsThemeChange(HWND window, WPARAM wParam, LPARAM lParam);

// WM_DPICHANGED (Windows 8.1 on), which the headers of the Windows the
// programs build for don't name: a window moved to a monitor of another
// scale, or the scale changed.
constexpr UINT kDpiChangedMessage = 0x02E0;

// Gives `window` a dark title bar while the apps' theme is dark, and the
// light one otherwise (DWMWA_USE_IMMERSIVE_DARK_MODE, Windows 11 and 10
// from 20H1; older Windows refuse it and keep theirs). DWM's answer.
HRESULT FollowAppsTheme(HWND window);
// MessageBoxW, its title bar following the apps' theme.
int ThemedMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);
