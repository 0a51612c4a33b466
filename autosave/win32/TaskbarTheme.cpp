/*
 * Fits the tray icon to the taskbar: which look it has, how large a small icon is at a window's
 * scale, and a copy of an icon in one colour. The functions are independent of each other and keep
 * no state but two function pointers looked up once.
 */
#include "TaskbarTheme.h"

#include <cstring>
#include <vector>

#include "base/win32/Handles.h"
#include "base/win32/Theme.h"

namespace {

template <typename Function>
Function User32Function(const char* name) {
    // Looked up at run time, so the program still loads where user32.dll lacks the function; the
    // result is then null.
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

}  // namespace

TaskbarLook CurrentTaskbarLook() {
    return LookOf(HighContrastOn(), PersonalizeValue("SystemUsesLightTheme"));
}

int SmallIconSize(HWND window) {
    using DpiForWindow = UINT(WINAPI*)(HWND);
    using MetricsForDpi = int(WINAPI*)(int, UINT);
    static const auto dpiForWindow = User32Function<DpiForWindow>("GetDpiForWindow");
    static const auto metricsForDpi = User32Function<MetricsForDpi>("GetSystemMetricsForDpi");
    if (window != nullptr && dpiForWindow != nullptr && metricsForDpi != nullptr) {
        // A DPI of 0 means the window isn't valid; the size then comes from GetSystemMetrics, as
        // it does without a window or the two functions.
        if (const UINT dpi = dpiForWindow(window); dpi != 0) {
            return metricsForDpi(SM_CXSMICON, dpi);
        }
    }
    return GetSystemMetrics(SM_CXSMICON);
}

UniqueIcon RecolouredIcon(HICON icon, COLORREF colour) {
    ICONINFO info = {};
    if (!GetIconInfo(icon, &info)) {
        return UniqueIcon();
    }
    // GetIconInfo creates both bitmaps for the caller, so they are owned at once and freed on
    // every return below.
    const UniqueGdiObject mask(info.hbmMask);
    const UniqueGdiObject pixels(info.hbmColor);
    BITMAP bitmap = {};
    // A black-and-white icon has no colour bitmap, and so gives an empty result.
    if (info.hbmColor == nullptr || GetObjectW(info.hbmColor, sizeof bitmap, &bitmap) == 0) {
        return UniqueIcon();
    }
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = bitmap.bmWidth;
    format.bmiHeader.biHeight = -bitmap.bmHeight;  // top-down
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    // At 32 bits a pixel the rows need no padding, so width times height holds the whole image.
    std::vector<uint32_t> argb(static_cast<size_t>(bitmap.bmWidth) * bitmap.bmHeight);
    const WindowDc screen(nullptr);
    const int read = GetDIBits(screen.Get(), info.hbmColor, 0, static_cast<UINT>(bitmap.bmHeight),
                               argb.data(), &format, DIB_RGB_COLORS);
    void* bits = nullptr;
    UniqueGdiObject recoloured(
        CreateDIBSection(screen.Get(), &format, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (read == 0 || !recoloured || bits == nullptr) {
        return UniqueIcon();
    }
    // A COLORREF keeps red in its lowest byte, these pixels keep blue there. RGB(255, 128, 0) is
    // 0x000080FF as a COLORREF and becomes 0x00FF8000 here.
    const uint32_t rgb =
        uint32_t{GetRValue(colour)} << 16 | uint32_t{GetGValue(colour)} << 8 | GetBValue(colour);
    for (uint32_t& pixel : argb) {
        // Keeps each pixel's alpha, and with it the icon's shape and soft edges: 0x80123456
        // becomes 0x80FF8000 with that colour.
        pixel = (pixel & 0xFF000000u) | rgb;
    }
    std::memcpy(bits, argb.data(), argb.size() * sizeof argb[0]);
    ICONINFO made = {TRUE, 0, 0, info.hbmMask, static_cast<HBITMAP>(recoloured.Get())};
    // CreateIconIndirect copies the bitmaps, so their owners can free them on return while the new
    // icon lives on.
    return UniqueIcon(CreateIconIndirect(&made));
}
