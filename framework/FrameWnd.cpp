#include "FrameWnd.h"

#include "MenuPrompt.h"
#include "WinApp.h"
#include "base/win32/ResourceString.h"

std::string LoadResourceString(UINT id) {
    return ResourceString(id);
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent) {
    const std::string title = LoadResourceString(resourceId);
    HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId));
    const RECT rect = {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};
    // The menu handle travels in the ID argument for a top-level window.
    if (!Create(nullptr, title.c_str(), style, rect, parent, reinterpret_cast<UINT_PTR>(menu),
                WS_EX_CLIENTEDGE)) {
        if (menu != nullptr) {
            DestroyMenu(menu);
        }
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTA& cs) {
    if (cs.lpszClass == nullptr) {
        cs.lpszClass = RegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW),
                                        reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    }
    // CW_USEDEFAULT both ways: Create turned the empty rectangle into sizes.
    if (cs.x == CW_USEDEFAULT) {
        cs.cx = CW_USEDEFAULT;
        cs.cy = CW_USEDEFAULT;
    }
    // This bit is the framework's own flag, and in a window style it would mean something else to
    // Windows, so it is removed before the window is made.
    cs.style &= ~static_cast<LONG>(FWS_ADDTOTITLE);
    return TRUE;
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code) {
    if (OnCommand(id)) {
        return TRUE;
    }
    CWinApp* app = AfxGetApp();
    return app != nullptr && app->OnCmdMsg(id, code);
}

BOOL CFrameWnd::OnCommand(UINT) {
    return FALSE;
}

void CFrameWnd::RecalcLayout() {
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    int statusHeight = 0;
    CStatusBar* bar = GetMessageBar();
    // WM_SIZE can arrive before the bar exists; the pane then gets the full client height.
    if (bar != nullptr && bar->m_hWnd != nullptr) {
        // The bar is repositioned first, as the pane's height depends on the bar's.
        bar->Reposition();
        statusHeight = bar->Height();
    }
    const LayoutRect pane = PaneRect(client.right, client.bottom, statusHeight);
    if (HWND view = GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST)) {
        SetWindowPos(view, nullptr, pane.left, pane.top, pane.right - pane.left,
                     pane.bottom - pane.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CFrameWnd::SetMessageText(const char* text) {
    CStatusBar* bar = GetMessageBar();
    if (bar != nullptr && bar->m_hWnd != nullptr) {
        bar->SetPaneText(0, text);
    }
}

void CFrameWnd::SetMessageText(UINT stringId) {
    SetMessageText(PromptText(LoadResourceString(stringId)).c_str());
}

void CFrameWnd::OnMenuSelect(UINT item, UINT flags, HMENU menu) {
    if (flags == 0xFFFF && menu == nullptr) {  // the menu closed
        SetMessageText(kIdleMessageId);
        return;
    }
    // For a popup, item is a position in the menu and not a command ID, so it must not be looked
    // up as a string.
    if (flags & (MF_POPUP | MF_SEPARATOR)) {
        SetMessageText("");
        return;
    }
    SetMessageText(PromptStringId(item, (flags & MF_SYSMENU) != 0));
}

int CFrameWnd::OnCreate(CREATESTRUCTW*) {
    return 0;
}

void CFrameWnd::OnClose() {
    // Destroying the window sends WM_DESTROY, where the main window ends the message loop.
    DestroyWindow(m_hWnd);
}

void CFrameWnd::OnSetFocus(HWND) {
    Default();
}

void CFrameWnd::OnPaint() {
    Default();
}

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            return OnCreate(reinterpret_cast<CREATESTRUCTW*>(lParam));
        case WM_SIZE:
            RecalcLayout();
            return 0;
        case WM_SETFOCUS:
            OnSetFocus(reinterpret_cast<HWND>(wParam));
            return 0;
        case WM_CLOSE:
            OnClose();
            return 0;
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_MENUSELECT:
            OnMenuSelect(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
            return 0;
        case WM_EXITMENULOOP:
            SetMessageText(kIdleMessageId);
            return 0;
        case WM_COMMAND:
            if (OnCmdMsg(LOWORD(wParam), HIWORD(wParam))) {
                return 0;
            }
            break;
        case WM_DESTROY: {
            CWinApp* app = AfxGetApp();
            if (app != nullptr && app->m_pMainWnd == this) {
                PostQuitMessage(0);
            }
            break;
        }
    }
    return Default();
}
