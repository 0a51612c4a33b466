#pragma once

// Which of the notification area's icons shows, by the state and the
// taskbar: Windows' own rules, decided here so that they are tested
// everywhere. The taskbar follows SystemUsesLightTheme (the system's
// theme, not the apps'), which Windows before 10 1903 has not: their
// taskbars are dark. High contrast is over both: the icon takes the
// system's own text colour then.

#include <cstdint>
#include <optional>
#include <string>

enum class TaskbarLook { kLight, kDark, kHighContrast };

TaskbarLook LookOf(bool highContrast, std::optional<uint32_t> systemUsesLightTheme);
// For the log: "a light taskbar", "a dark taskbar", "high contrast".
std::string LookInWords(TaskbarLook look);

// The drawing to load: keeping or waiting, for a light taskbar (a dark
// glyph) or a dark one (a white glyph, which high contrast recolours).
struct TrayIconChoice {
    bool keeping = false;
    bool forLightTaskbar = false;
    bool recolour = false;  // to the system's text colour (high contrast)
    bool operator==(const TrayIconChoice& other) const {
        return keeping == other.keeping && forLightTaskbar == other.forLightTaskbar &&
               recolour == other.recolour;
    }
};
TrayIconChoice ChooseTrayIcon(bool keeping, TaskbarLook look);
