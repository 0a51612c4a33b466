#include "FileDialog.h"

#include <commdlg.h>

#include <cwchar>

#include "Window.h"
#include "base/win32/WideText.h"

CFileDialog::CFileDialog(BOOL openFileDialog, const wchar_t* defaultExtension,
                         const wchar_t* fileName, DWORD flags, const wchar_t* filter, HWND parent)
    : m_ofn(), m_bOpenFileDialog(openFileDialog), m_szFileName() {
    if (fileName != nullptr) {
        // wcsncpy does not terminate a name that fills its count; the last element stays zero from
        // the initializer list.
        std::wcsncpy(m_szFileName, fileName, sizeof m_szFileName / sizeof m_szFileName[0] - 1);
    }
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.hwndOwner = parent;
    m_ofn.hInstance = GetModuleHandleW(nullptr);
    m_ofn.lpstrFilter = filter;
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof m_szFileName / sizeof m_szFileName[0];
    m_ofn.lpstrDefExt = defaultExtension;
    m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLESIZING;
}

INT_PTR CFileDialog::DoModal() {
    const BOOL chosen = m_bOpenFileDialog ? GetOpenFileNameW(&m_ofn) : GetSaveFileNameW(&m_ofn);
    if (!chosen) {
        const DWORD error = CommDlgExtendedError();
        // Zero means the user cancelled; a real failure is logged but also returns IDCANCEL.
        if (error != 0) {
            LogWin32Failure("GetSaveFileNameW", error);
        }
        return IDCANCEL;
    }
    return IDOK;
}

std::string CFileDialog::GetPathName() const {
    return Utf8FromWide(m_szFileName);
}
