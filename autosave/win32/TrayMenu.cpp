/*
 * Builds the icon's popup menu and its tooltip from string resources, which come as UTF-8 and are
 * widened for Windows. The menu's handle passes to the caller, who has to destroy it.
 */
#include "TrayMenu.h"

#include "AutosaveStrings.h"
#include "base/Utf8Text.h"
#include "base/win32/ResourceString.h"
#include "base/win32/WideText.h"

namespace {

std::wstring Text(HINSTANCE strings, UINT id) {
    return WideFromUtf8(ResourceString(id, strings));
}

}  // namespace

HMENU MakeTrayMenu(HINSTANCE strings, bool canStopKeeping) {
    const HMENU menu = CreatePopupMenu();
    if (menu == nullptr) {
        return nullptr;
    }
    AppendMenuW(menu, MF_STRING, kOpenFolderCommand, Text(strings, IDS_MENU_OPEN_FOLDER).c_str());
    AppendMenuW(menu, MF_STRING, kSettingsCommand, Text(strings, IDS_MENU_SETTINGS).c_str());
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | (canStopKeeping ? 0 : MF_GRAYED), kStopKeepingCommand,
                Text(strings, IDS_MENU_STOP_KEEPING).c_str());
    return menu;
}

std::wstring TrayTooltip(HINSTANCE strings, const std::string& folder, bool keeping) {
    if (!keeping) {
        return Text(strings, IDS_TOOLTIP_WAITING);
    }
    // The text is measured with an empty folder first, in UTF-16 units. If it takes 40 and the
    // folder 100, 140 exceeds 127, so 127 - 40 - 3 leaves 84 for the folder's end after the dots.
    const size_t others = WideFromUtf8(ResourceText(IDS_TOOLTIP, {""}, strings)).size();
    if (others + WideFromUtf8(folder).size() <= kTooltipRoom) {
        return WideFromUtf8(ResourceText(IDS_TOOLTIP, {folder}, strings));
    }
    const size_t left = kTooltipRoom > others + 3 ? kTooltipRoom - others - 3 : 0;
    return WideFromUtf8(ResourceText(IDS_TOOLTIP, {"..." + Utf8TailWithin(folder, left)}, strings));
}
