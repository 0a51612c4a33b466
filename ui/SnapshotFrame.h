#pragma once

// The program's only top-level window: fixed size, menu, status bar (pane 0
// messages and prompts, pane 1 the picture's size) and the snapshot view.
// Closing it only hides it, until the monitor has seen the exit event. It
// owns the named events and the monitor's state (it is the monitor).

#include "SnapshotView.h"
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

    CStatusBar m_wndStatusBar;
    CSnapshotView m_wndView;
    CFileDialog m_dlgSave;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(CREATESTRUCTA* cs) override;
    void OnClose() override;
    void OnSetFocus(HWND oldWindow) override;
    void OnPaint() override;
    BOOL OnCommand(UINT id) override;
    CStatusBar* GetMessageBar() override { return &m_wndStatusBar; }

private:
    void OnFileSaveAs();
    // The snapshot display, on this window's thread (SnapshotDisplay.cpp).
    int DisplaySnapshot();
    void FitToPicture(int width, int height);
    void ShowPictureSize();
    void CreateEvents();
};

// The monitor thread's procedure; its parameter is the frame.
unsigned long __stdcall MonitorThreadProc(void* frame);
