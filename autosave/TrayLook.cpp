/*
 * Picks the tray icon in two steps: LookOf reduces the system's state to one taskbar look, and
 * ChooseTrayIcon turns that look into a drawing. High contrast is tested first, so it wins over
 * whatever theme value was read.
 */
#include "TrayLook.h"

TaskbarLook LookOf(bool highContrast, std::optional<uint32_t> systemUsesLightTheme) {
    if (highContrast) {
        return TaskbarLook::kHighContrast;
    }
    // A missing value and 0 both give a dark taskbar.
    return systemUsesLightTheme && *systemUsesLightTheme != 0 ? TaskbarLook::kLight
                                                              : TaskbarLook::kDark;
}

std::string LookInWords(TaskbarLook look) {
    switch (look) {
        case TaskbarLook::kLight:
            return "a light taskbar";
        case TaskbarLook::kDark:
            return "a dark taskbar";
        case TaskbarLook::kHighContrast:
            return "high contrast";
    }
    return {};
}

TrayIconChoice ChooseTrayIcon(bool keeping, TaskbarLook look) {
    TrayIconChoice choice;
    choice.keeping = keeping;
    choice.forLightTaskbar = look == TaskbarLook::kLight;
    choice.recolour = look == TaskbarLook::kHighContrast;
    return choice;
}
