// Our framework layer on real windows: command routing and the status bar's
// menu prompts. Linked with the program's resources (string table, menu).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <commctrl.h>

#include "framework/FrameWnd.h"
#include "framework/MenuPrompt.h"
#include "framework/StatusBar.h"
#include "framework/WinApp.h"

namespace {

// Handlers append their name and the command id in call order, so one list shows who was asked and
// when. It is shared by all the classes here and outlives a test, so SetUp has to empty it.
std::vector<std::string> g_handled;

class RecordingView : public CWnd {
public:
    BOOL OnCmdMsg(UINT id, int) override {
        g_handled.push_back("view " + std::to_string(id));
        // Claims id 1 alone; any other id goes on to the frame.
        return id == 1;
    }
};

class RecordingFrame : public CFrameWnd {
public:
    BOOL OnCmdMsg(UINT id, int code) override {
        if (m_view.OnCmdMsg(id, code)) {
            return TRUE;
        }
        // Reached only when the view has declined. The base class then asks OnCommand below and
        // after it the application: id 3 leaves "view 3", "frame 3", "app 3".
        return CFrameWnd::OnCmdMsg(id, code);
    }

    CStatusBar m_bar;
    RecordingView m_view;

protected:
    int OnCreate(CREATESTRUCTW*) override {
        const RECT empty = {0, 0, 0, 0};
        if (!m_view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, empty, this,
                           AFX_IDW_PANE_FIRST) ||
            !m_bar.Create(this, WS_CHILD | WS_VISIBLE | kBarStyleBottom, kStatusBarId)) {
            // In the convention of WM_CREATE, -1 refuses the window, so a failed child should fail
            // the ASSERT_TRUE on LoadFrame in SetUp.
            return -1;
        }
        const UINT panes[] = {0, 0};
        m_bar.SetIndicators(panes, 2);
        m_bar.SetPaneInfo(0, 0, kPaneStretch | kPaneNoBorders, 0);
        m_bar.SetPaneInfo(1, 0, kPaneNormal, 50);
        // Has to follow the pane setup, since the text goes to pane 0; the prompt test reads it
        // there as "Ready".
        SetMessageText(kIdleMessageId);
        return 0;
    }
    BOOL OnCommand(UINT id) override {
        g_handled.push_back("frame " + std::to_string(id));
        return id == 2;
    }
    CStatusBar* GetMessageBar() override { return &m_bar; }
};

class RecordingApp : public CWinApp {
public:
    BOOL OnCmdMsg(UINT id, int code) override {
        g_handled.push_back("app " + std::to_string(id));
        return id == 3 || CWinApp::OnCmdMsg(id, code);
    }
};

RecordingApp g_app;

class FrameworkWin32 : public ::testing::Test {
protected:
    void SetUp() override {
        g_handled.clear();
        // The frame is a member of the fixture and dies with it, so the global application may
        // point at it only until TearDown.
        g_app.m_pMainWnd = &frame;
        ASSERT_TRUE(frame.LoadFrame(128, WS_OVERLAPPEDWINDOW));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
    }
    void TearDown() override { g_app.m_pMainWnd = nullptr; }

    RecordingFrame frame;
};

}  // namespace

TEST_F(FrameworkWin32, CommandsGoToTheViewThenTheFrameThenTheApplication) {
    // SendMessage returns after the handler has run, so the list is complete when the loop ends.
    // Id 4 is claimed by none and shows the full route.
    for (UINT id : {1u, 2u, 3u, 4u}) {
        SendMessageA(frame.m_hWnd, WM_COMMAND, id, 0);
    }
    EXPECT_EQ(g_handled,
              (std::vector<std::string>{"view 1", "view 2", "frame 2", "view 3", "frame 3", "app 3",
                                        "view 4", "frame 4", "app 4"}));
}

TEST_F(FrameworkWin32, StatusPaneZeroShowsReadyAndMenuPrompts) {
    EXPECT_EQ(frame.m_bar.GetPaneText(0), "Ready");
    const struct {
        UINT item;
        UINT flags;
        const char* text;
    } cases[] = {
        {ID_FILE_SAVE_AS, 0, "Saves the snapshot with a new name"},
        {ID_APP_EXIT, 0, "Quit the application; prompts to save documents"},
        {ID_APP_ABOUT, 0, "Display program information, version number and copyright"},
        {SC_CLOSE, MF_SYSMENU, "Close the active window and prompts to save the documents"},
        {SC_MOVE, MF_SYSMENU, "Change the window position"},
        {0, MF_POPUP, ""},
    };
    for (const auto& c : cases) {
        // The item travels in the low word and the flags in the high word. With MF_POPUP the low
        // word is a position in the menu, not a command id, so no prompt belongs to it.
        SendMessageA(frame.m_hWnd, WM_MENUSELECT, MAKEWPARAM(c.item, c.flags), 1);
        EXPECT_EQ(frame.m_bar.GetPaneText(0), c.text) << std::hex << c.item;
    }
    // Flags of 0xFFFF with a null menu handle are how Windows reports that the menu has closed.
    SendMessageA(frame.m_hWnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_EQ(frame.m_bar.GetPaneText(0), "Ready");
}

TEST_F(FrameworkWin32, PaneWindowFillsTheClientAreaAboveTheStatusBar) {
    RECT client = {};
    GetClientRect(frame.m_hWnd, &client);
    RECT view = {};
    GetWindowRect(frame.m_view.m_hWnd, &view);
    // GetWindowRect answers in screen coordinates, so only sizes are compared; a client rectangle
    // starts at 0, 0, which makes its right and bottom the size.
    EXPECT_EQ(view.right - view.left, client.right);
    EXPECT_EQ(view.bottom - view.top, client.bottom - frame.m_bar.Height());
}

TEST_F(FrameworkWin32, FixedPaneWidensForItsText) {
    frame.m_bar.SetPaneText(1, "1280 x 960");
    EXPECT_EQ(frame.m_bar.GetPaneText(1), "1280 x 960");
    RECT pane = {};
    SendMessageA(frame.m_bar.m_hWnd, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&pane));
    HDC dc = GetDC(frame.m_bar.m_hWnd);
    // A fresh DC holds the system font; without the bar's own font the measured width would be
    // that of other glyphs.
    SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(frame.m_bar.m_hWnd, WM_GETFONT, 0, 0)));
    SIZE text = {};
    GetTextExtentPoint32A(dc, "1280 x 960", 10, &text);
    ReleaseDC(frame.m_bar.m_hWnd, dc);
    EXPECT_GE(pane.right - pane.left, text.cx);
}
