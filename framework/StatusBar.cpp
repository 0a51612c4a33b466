#include "StatusBar.h"

#include <commctrl.h>

#include "base/win32/Handles.h"
#include "base/win32/WideText.h"

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
    static const bool initialised = [] {
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
        return InitCommonControlsEx(&controls) != FALSE;
    }();
    (void)initialised;
    // The framework's bar styles are not window styles: keep the window
    // part and put the control at the bottom.
    const DWORD windowStyle = (style & 0xFFFF0000u) | CCS_BOTTOM;
    m_hWnd = CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, windowStyle, 0, 0, 0, 0, parent->m_hWnd,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                             GetModuleHandleW(nullptr), nullptr);
    if (m_hWnd == nullptr) {
        LogWin32Failure("CreateWindowExW(status bar)", GetLastError());
        return FALSE;
    }
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
    m_ids.assign(ids, ids + count);
    // Each pane starts fixed with width 0, so its first text widens it to fit.
    m_panes.assign(count, StatusPane{kPaneNormal, 0});
    ApplyParts();
    return TRUE;
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
    if (index < 0 || index >= static_cast<int>(m_panes.size())) {
        return;
    }
    m_ids[index] = id;
    m_panes[index] = {style, width};
    // Read the text before the parts change and send it again afterwards: the border flag travels
    // with the text, so a new style shows only then, and a width too small for the text is widened
    // at once.
    const std::string text = GetPaneText(index);
    ApplyParts();
    SetPaneText(index, text.c_str());
}

BOOL CStatusBar::SetPaneText(int index, const char* text, BOOL update) {
    StatusPane& pane = m_panes.at(index);
    if (!(pane.style & kPaneStretch) && WidthFor(text) > pane.width) {
        pane.width = WidthFor(text);
        ApplyParts();
    }
    const UINT drawing = (pane.style & kPaneNoBorders) ? SBT_NOBORDERS : 0;
    const std::wstring wide = WideFromUtf8(text);
    const BOOL set = SendMessageW(m_hWnd, SB_SETTEXTW, index | drawing,
                                  reinterpret_cast<LPARAM>(wide.c_str())) != FALSE;
    if (update) {
        UpdateWindow(m_hWnd);
    }
    return set;
}

std::string CStatusBar::GetPaneText(int index) const {
    const LRESULT lengthAndType = SendMessageW(m_hWnd, SB_GETTEXTLENGTHW, index, 0);
    std::wstring text(LOWORD(lengthAndType) + 1, L'\0');
    SendMessageW(m_hWnd, SB_GETTEXTW, index, reinterpret_cast<LPARAM>(&text[0]));
    text.resize(LOWORD(lengthAndType));
    return Utf8FromWide(text);
}

void CStatusBar::Reposition() {
    SendMessageW(m_hWnd, WM_SIZE, 0, 0);
    ApplyParts();
}

// The control draws a pane's text inside its borders: measure with its font.
int CStatusBar::WidthFor(const char* text) const {
    const WindowDc dc(m_hWnd);
    const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    HGDIOBJ old = font != nullptr ? SelectObject(dc.Get(), font) : nullptr;
    SIZE extent = {};
    const std::wstring wide = WideFromUtf8(text);
    GetTextExtentPoint32W(dc.Get(), wide.c_str(), static_cast<int>(wide.size()), &extent);
    if (old != nullptr) {
        SelectObject(dc.Get(), old);
    }
    constexpr int kTextMargins = 12;
    return extent.cx + kTextMargins;
}

int CStatusBar::Height() const {
    RECT rect = {};
    GetWindowRect(m_hWnd, &rect);
    return rect.bottom - rect.top;
}

void CStatusBar::ApplyParts() {
    if (m_panes.empty()) {
        return;
    }
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    const std::vector<int> edges = StatusPaneEdges(client.right, m_panes);
    SendMessageW(m_hWnd, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}
