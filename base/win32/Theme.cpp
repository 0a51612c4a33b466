/*
 * Reads the user's theme choice from the registry and applies it to title bars through DWM.
 * FollowAppsTheme asks AppsUseDarkTheme afresh at each call, so a window that sees IsThemeChange
 * return true can simply call it again. ThemedMessageBox has no window to hand over beforehand, so
 * a hook on its thread catches the box as it is activated.
 */
#include "Theme.h"

#include <dwmapi.h>

#include <cstring>
#include <cwchar>

#include "Registry.h"

namespace {

constexpr char kPersonalize[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
// The attribute's number in Windows 11's SDK, documented from build 22000.
constexpr DWORD kUseImmersiveDarkMode = 20;

// The message box's window, as the thread that shows it activates it.
thread_local HHOOK t_boxHook = nullptr;

LRESULT CALLBACK OnBoxActivated(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        FollowAppsTheme(reinterpret_cast<HWND>(wParam));
    }
    return CallNextHookEx(t_boxHook, code, wParam, lParam);
}

}  // namespace

std::optional<uint32_t> PersonalizeValue(const char* name) {
    const registry::Opened key = registry::Open(HKEY_CURRENT_USER, kPersonalize, KEY_QUERY_VALUE);
    if (!key) {
        return std::nullopt;
    }
    const std::optional<DWORD> value = registry::ReadDword(key.key.Get(), name);
    return value ? std::optional<uint32_t>(*value) : std::nullopt;
}

bool HighContrastOn() {
    HIGHCONTRASTW contrast = {};
    // Windows checks the structure's size, so it must be set before the call.
    contrast.cbSize = sizeof contrast;
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

bool AppsUseDarkTheme() {
    const std::optional<uint32_t> light = PersonalizeValue("AppsUseLightTheme");
    // A missing value counts as light.
    return light && *light == 0 && !HighContrastOn();
}

bool IsThemeChange(HWND window, WPARAM wParam, LPARAM lParam) {
    // Tested before the text, since a contrast change counts even when lParam is null.
    if (wParam == SPI_SETHIGHCONTRAST) {
        return true;
    }
    if (lParam == 0) {
        return false;
    }
    return IsWindowUnicode(window)
               ? std::wcscmp(reinterpret_cast<const wchar_t*>(lParam), L"ImmersiveColorSet") == 0
               : std::strcmp(reinterpret_cast<const char*>(lParam), "ImmersiveColorSet") == 0;
}

HRESULT FollowAppsTheme(HWND window) {
    const BOOL dark = AppsUseDarkTheme() ? TRUE : FALSE;
    return DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &dark, sizeof dark);
}

int ThemedMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    // Set before MessageBoxW, which returns only once the box is closed, and limited to this
    // thread. If the hook can't be set, the box still appears, its title bar untouched.
    t_boxHook = SetWindowsHookExW(WH_CBT, &OnBoxActivated, nullptr, GetCurrentThreadId());
    const int answer = MessageBoxW(owner, text, caption, type);
    if (t_boxHook != nullptr) {
        UnhookWindowsHookEx(t_boxHook);
        t_boxHook = nullptr;
    }
    return answer;
}
