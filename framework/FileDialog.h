#pragma once

// The common Save (or Open) dialog around one OPENFILENAME record, which
// its owner may adjust before DoModal. The chosen name is kept from one
// DoModal to the next.

#include <windows.h>

#include <commdlg.h>

#include <string>

class CFileDialog {
public:
    CFileDialog(BOOL openFileDialog, const char* defaultExtension, const char* fileName,
                DWORD flags, const char* filter, HWND parent);
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK when the user chose a file, IDCANCEL otherwise.
    INT_PTR DoModal();
    std::string GetPathName() const { return m_szFileName; }

    OPENFILENAMEA m_ofn;

private:
    BOOL m_bOpenFileDialog;
    char m_szFileName[MAX_PATH];
};
