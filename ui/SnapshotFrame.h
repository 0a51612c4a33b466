#pragma once

// The program's only top-level window: fixed size, menu, status bar (pane 0
// messages and prompts, pane 1 the picture's size) and the snapshot view.
// Closing it only hides it, until the monitor has seen the exit event. It
// owns the named events and the monitor's state (it is the monitor).

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "SnapshotView.h"
#include "base/win32/Handles.h"
#include "framework/FileDialog.h"
#include "framework/FrameWnd.h"
#include "framework/StatusBar.h"
#include "monitor/SnapshotMonitor.h"

class CSnapshotFrame : public CFrameWnd, public CSnapshotMonitor {
public:
    CSnapshotFrame();
    ~CSnapshotFrame() override;

    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    BOOL OnCmdMsg(UINT id, int code) override;

    // The monitor's viewer operations; called on the monitor thread.
    int ShowSnapshot() override;
    void HideViewer() override;
    void PostCloseRequest() override;
    void ReleaseInstance() override;

    // Gives up the application's single-instance mutex; set before the
    // monitor thread starts.
    std::function<void()> m_fnReleaseInstance;

    CStatusBar m_wndStatusBar;
    CSnapshotView m_wndView;
    CFileDialog m_dlgSave;
    // The Save dialog's filter, which it points into.
    std::wstring m_strSaveFilter;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(CREATESTRUCTW* cs) override;
    void OnClose() override;
    void OnSetFocus(HWND oldWindow) override;
    void OnPaint() override;
    BOOL OnCommand(UINT id) override;
    CStatusBar* GetMessageBar() override { return &m_wndStatusBar; }

private:
    void OnFileSaveAs();
    // The snapshot display (SnapshotDisplay.cpp). The raw file is opened on
    // the monitor thread, where a file that the driver still holds is waited
    // for, and loaded and shown on this window's thread.
    std::unique_ptr<CFile> OpenRawSnapshot();
    int DisplaySnapshot(CFile& file);
    void FitToPicture(int width, int height);
    void ShowPictureSize();
    void CreateEvents();

    // Set by this window's thread when a display that the monitor handed it
    // has ended, with its result.
    UniqueKernelHandle m_hDisplayDone;
    std::atomic<int> m_nDisplayResult{0};
};

// The monitor thread's procedure; its parameter is the frame.
unsigned long __stdcall MonitorThreadProc(void* frame);
