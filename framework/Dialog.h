#pragma once

// A modal dialog on a dialog template, the one scaffold of every dialog:
// its procedure binds the C++ object at WM_INITDIALOG and forwards to its
// virtual handlers, and no exception crosses it (one a handler lets out is
// logged, and the message counts as unhandled). By default OK and Cancel
// (Esc, the close box) end it; it is centred over its owner.

#include <windows.h>

class CDialog {
public:
    explicit CDialog(UINT templateId, HWND parent = nullptr);
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;
    virtual ~CDialog() = default;

    // The button that ended the dialog (IDOK or IDCANCEL), or -1.
    INT_PTR DoModal();

protected:
    // WM_INITDIALOG, once m_hWnd is set and the dialog is centred; TRUE
    // gives the first control the focus.
    virtual BOOL OnInitDialog();
    // WM_COMMAND from the control `id`; TRUE when it was handled. OK and
    // Cancel end the dialog unless a subclass says otherwise.
    virtual BOOL OnCommand(int id, int notification);
    // Any other message; TRUE when it was handled.
    virtual BOOL OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void EndDialog(int result);

    HWND m_hWnd = nullptr;

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    UINT m_nTemplateId;
    HWND m_hParent;
};

// Centres a window over another (or the screen when there is none).
void CenterOver(HWND window, HWND owner);
