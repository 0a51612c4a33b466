#pragma once

// The application: one instance at a time (a second ends at once, silently),
// a hidden frame, and the monitor thread on it. Only the exit event ends it.

#include <memory>

#include "SnapshotFrame.h"
#include "base/win32/Handles.h"
#include "framework/WinApp.h"

class CSnapshotApp : public CWinApp {
public:
    CSnapshotApp();

    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL OnCmdMsg(UINT id, int code) override;

    void OnAppAbout();

    UniqueKernelHandle m_pMonitorThread;
    UniqueKernelHandle m_hMutex;

private:
    std::unique_ptr<CSnapshotFrame> m_pFrame;
};
