#pragma once

// The application object: one per program, constructed statically. WinMain
// runs InitInstance, then the message loop until the main window is gone,
// then ExitInstance.

#include <windows.h>

class CWnd;

constexpr UINT ID_APP_ABOUT = 0xE140;
constexpr UINT ID_APP_EXIT = 0xE141;
constexpr UINT ID_FILE_SAVE_AS = 0xE103;
constexpr UINT AFX_IDS_APP_TITLE = 0xE000;

class CWinApp {
public:
    explicit CWinApp(const char* appName = nullptr);
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
    virtual ~CWinApp();

    virtual BOOL InitInstance();
    virtual int Run();
    virtual int ExitInstance();
    // The last stop of a command: File > Exit closes the main window.
    virtual BOOL OnCmdMsg(UINT id, int code);

    CWnd* m_pMainWnd = nullptr;
    HINSTANCE m_hInstance = nullptr;

private:
    const char* m_pszAppName;
};

CWinApp* AfxGetApp();

// The program's WinMain body.
int AfxWinMain(HINSTANCE instance);
