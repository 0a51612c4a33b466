/*
 * Checks the parts of the framework that need no window: the prompt text and string numbers for
 * menu items, and the sizes of the frame's pane and of the status bar's panes. Each test passes
 * plain numbers or strings to a free function and compares the result, so no window or shared
 * state is involved and order does not matter.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/FrameLayout.h"
#include "framework/MenuPrompt.h"

TEST(MenuPrompt, ShowsThePartBeforeTheNewline) {
    EXPECT_EQ(PromptText("Quit the application; prompts to save documents\nExit"),
              "Quit the application; prompts to save documents");
    EXPECT_EQ(PromptText("Saves the snapshot with a new name"),
              "Saves the snapshot with a new name");
    EXPECT_EQ(PromptText(""), "");
}

TEST(MenuPrompt, SystemCommandsMapToTheirPromptStrings) {
    const struct {
        unsigned command;
        // The flag decides the mapping: a system command such as 0xF060 becomes 0xEF06, while
        // 0xE103 without the flag is its own prompt number.
        bool system;
        unsigned prompt;
    } cases[] = {
        {0xF000, true, 0xEF00},  // SC_SIZE
        {0xF010, true, 0xEF01},  // SC_MOVE
        {0xF020, true, 0xEF02},  // SC_MINIMIZE
        {0xF060, true, 0xEF06},  // SC_CLOSE
        {0xF120, true, 0xEF12},  // SC_RESTORE
        {0xF130, true, 0xEF13},  // SC_TASKLIST
        {0xE103, false, 0xE103}, {0xE140, false, 0xE140},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PromptStringId(c.command, c.system), c.prompt) << std::hex << c.command;
    }
}

TEST(FrameLayout, PaneFillsWhatTheStatusBarLeaves) {
    const LayoutRect pane = PaneRect(656, 516, 20);
    EXPECT_EQ(pane.left, 0);
    EXPECT_EQ(pane.top, 0);
    EXPECT_EQ(pane.right, 656);
    EXPECT_EQ(pane.bottom, 496);
    // A bar of 20 in a client area 10 high would give -10; the bottom edge stops at 0.
    EXPECT_EQ(PaneRect(100, 10, 20).bottom, 0);
}

TEST(FrameLayout, StretchPaneTakesWhatFixedPanesLeave) {
    const std::vector<StatusPane> panes = {{kPaneStretch | kPaneNoBorders, 0}, {0, 50}};
    // The edges are right-hand ones: 656 - 50 = 606 for the stretch pane, and -1 lets the last
    // pane run to the bar's end.
    EXPECT_EQ(StatusPaneEdges(656, panes), (std::vector<int>{606, -1}));
    EXPECT_EQ(StatusPaneEdges(30, panes), (std::vector<int>{0, -1}));
    // 300 - 40 - 60 leaves 200 to stretch, so the middle pane ends at 40 + 200 = 240.
    EXPECT_EQ(StatusPaneEdges(300, {{0, 40}, {kPaneStretch, 0}, {0, 60}}),
              (std::vector<int>{40, 240, -1}));
}
