#pragma once

// A modal dialog on a dialog template. OK and Cancel (Esc, the close box)
// end it; it is centred over its owner.

#include <windows.h>

class CDialog {
public:
    explicit CDialog(UINT templateId, HWND parent = nullptr);
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;
    virtual ~CDialog() = default;

    // The button that ended the dialog (IDOK or IDCANCEL), or -1.
    INT_PTR DoModal();

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    UINT m_nTemplateId;
    HWND m_hParent;
};

// Centres a window over another (or the screen when there is none).
void CenterOver(HWND window, HWND owner);
