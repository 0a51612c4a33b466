// Which notification-area icon shows: the state by its drawing, the
// taskbar's theme by its colour, high contrast over both.
#include "TrayLook.h"

#include <gtest/gtest.h>

TEST(TrayLook, TheTaskbarsThemeThenHighContrastChooseTheIcon) {
    const struct {
        bool highContrast;
        std::optional<uint32_t> systemUsesLightTheme;
        TaskbarLook look;
    } looks[] = {
        {false, 1u, TaskbarLook::kLight},       {false, 0u, TaskbarLook::kDark},
        {false, {}, TaskbarLook::kDark},   // Windows before 10 1903
        {false, 7u, TaskbarLook::kLight},  // any other than 0 is light, as Windows reads it
        {true, 1u, TaskbarLook::kHighContrast}, {true, 0u, TaskbarLook::kHighContrast},
    };
    for (const auto& row : looks) {
        EXPECT_EQ(LookOf(row.highContrast, row.systemUsesLightTheme), row.look)
            << row.highContrast << " " << row.systemUsesLightTheme.value_or(99);
    }
    for (const bool keeping : {true, false}) {
        EXPECT_EQ(ChooseTrayIcon(keeping, TaskbarLook::kLight),
                  (TrayIconChoice{keeping, true, false}));
        EXPECT_EQ(ChooseTrayIcon(keeping, TaskbarLook::kDark),
                  (TrayIconChoice{keeping, false, false}));
        EXPECT_EQ(ChooseTrayIcon(keeping, TaskbarLook::kHighContrast),
                  (TrayIconChoice{keeping, false, true}))
            << "the white glyph, recoloured to the system's text colour";
    }
    EXPECT_EQ(LookInWords(TaskbarLook::kDark), "a dark taskbar");
}
