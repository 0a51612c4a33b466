#pragma once

// The common Save (or Open) dialog around one OPENFILENAMEW record, which
// its owner may adjust before DoModal. The chosen name is kept from one
// DoModal to the next. The wide dialog, so that any folder's name can be
// chosen; the name is handed out in UTF-8, as the file objects take it.

#include <windows.h>

#include <commdlg.h>

#include <string>

class CFileDialog {
public:
    CFileDialog(BOOL openFileDialog, const wchar_t* defaultExtension, const wchar_t* fileName,
                DWORD flags, const wchar_t* filter, HWND parent);
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK when the user chose a file, IDCANCEL otherwise.
    INT_PTR DoModal();
    std::string GetPathName() const;

    OPENFILENAMEW m_ofn;

private:
    BOOL m_bOpenFileDialog;
    // A name of up to 32767 characters, the longest Windows takes.
    wchar_t m_szFileName[32768];
};
