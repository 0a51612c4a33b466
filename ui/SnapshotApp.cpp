#include "SnapshotApp.h"

#include "AboutDlg.h"
#include "ViewerLog.h"
#include "monitor/CameraDriverInterface.h"
#include "res/resource.h"

namespace {

// WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | FWS_ADDTOTITLE: no sizing
// border, no maximise box, created invisible.
constexpr DWORD kFrameStyle = 0x00CA8000;
// The monitor ends right after it posts the close request.
constexpr DWORD kMonitorExitWaitMs = 5000;

}  // namespace

CSnapshotApp theApp;

CSnapshotApp::CSnapshotApp() : CWinApp(nullptr) {}

BOOL CSnapshotApp::InitInstance() {
    m_hMutex.Reset(CreateMutexA(nullptr, TRUE, camera::kInstanceMutex));
    if (!m_hMutex || GetLastError() == ERROR_ALREADY_EXISTS) {
        return FALSE;
    }
    ViewerLog().Line("started");
    m_pFrame = std::make_unique<CSnapshotFrame>();
    m_pMainWnd = m_pFrame.get();
    if (!m_pFrame->LoadFrame(IDR_MAINFRAME, kFrameStyle)) {
        ViewerLog().Line("the main window could not be created");
        return FALSE;
    }
    ShowWindow(m_pFrame->m_hWnd, SW_HIDE);
    // Closing the last handle removes the mutex's name, whichever thread
    // owns it, so a new instance can start while this one finishes.
    m_pFrame->m_fnReleaseInstance = [this] { m_hMutex.Reset(); };
    m_pMonitorThread.Reset(CreateThread(nullptr, 0, MonitorThreadProc, m_pFrame.get(), 0, nullptr));
    if (!m_pMonitorThread) {
        LogWin32Failure("CreateThread", GetLastError());
        return FALSE;
    }
    SetThreadPriority(m_pMonitorThread.Get(), THREAD_PRIORITY_ABOVE_NORMAL);
    return TRUE;
}

int CSnapshotApp::ExitInstance() {
    if (m_pMonitorThread) {
        WaitForSingleObject(m_pMonitorThread.Get(), kMonitorExitWaitMs);
    }
    m_pMainWnd = nullptr;
    m_pFrame.reset();
    return CWinApp::ExitInstance();
}

BOOL CSnapshotApp::OnCmdMsg(UINT id, int code) {
    if (id == ID_APP_ABOUT) {
        OnAppAbout();
        return TRUE;
    }
    return CWinApp::OnCmdMsg(id, code);
}

void CSnapshotApp::OnAppAbout() {
    CAboutDlg about;
    about.DoModal();
}
