#pragma once

// A top-level frame with a menu, a status bar and one pane window (ID
// 0xE900) that fills the client area above the bar. It shows menu prompts
// in status pane 0 ("Ready" when idle) and routes commands: the frame's
// OnCmdMsg first (which subclasses may extend), then the application.

#include <windows.h>

#include <string>

#include "StatusBar.h"
#include "Window.h"

constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
constexpr DWORD FWS_ADDTOTITLE = 0x00008000;

class CFrameWnd : public CWnd {
public:
    // Creates the frame with menu, title string and icon `resourceId`.
    BOOL LoadFrame(UINT resourceId, DWORD style, CWnd* parent = nullptr);
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    BOOL OnCmdMsg(UINT id, int code) override;

    // Lays the status bar and the pane window out in the client area.
    void RecalcLayout();
    // Shows text in status pane 0.
    void SetMessageText(const char* text);
    void SetMessageText(UINT stringId);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // `cs` as Windows passes it: the window is a wide one.
    virtual int OnCreate(CREATESTRUCTW* cs);
    virtual void OnClose();
    virtual void OnSetFocus(HWND oldWindow);
    virtual void OnPaint();
    // The frame's own command handlers.
    virtual BOOL OnCommand(UINT id);
    // The bar that shows messages and prompts, once it exists.
    virtual CStatusBar* GetMessageBar() { return nullptr; }

private:
    void OnMenuSelect(UINT item, UINT flags, HMENU menu);
};

// A string resource of the program, or "" when it has none.
std::string LoadResourceString(UINT id);
