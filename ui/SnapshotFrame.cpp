#include "SnapshotFrame.h"

#include <cstdio>
#include <utility>

#include "ViewerLog.h"
#include "base/File.h"
#include "base/win32/Handles.h"
#include "base/win32/WideText.h"
#include "framework/MenuPrompt.h"
#include "framework/WinApp.h"
#include "image/SnapshotFiles.h"
#include "monitor/CameraDriverInterface.h"
#include "monitor/win32/Win32Platform.h"
#include "res/resource.h"

namespace {

// Posted by the monitor thread with the open raw file (an owned CFile*) so
// that the snapshot display runs here, where the picture is painted and
// saved: the image and the memory DC are only ever touched by this thread.
constexpr UINT WM_DISPLAY_SNAPSHOT = WM_APP + 1;

// Sizes at 96 DPI, scaled with the system's DPI (the program is DPI aware);
// the picture itself is always shown pixel for pixel.
constexpr int kFrameWidth = 352;
constexpr int kFrameHeight = 288;
constexpr char kCaption[] = "Kelvaro";
constexpr DWORD kViewStyle = WS_CHILD | WS_VISIBLE | WS_BORDER;
constexpr DWORD kStatusBarStyle = WS_CHILD | WS_VISIBLE | kBarStyleBottom;
constexpr int kSizePaneWidth = 50;
constexpr int kBaseDpi = 96;

// The system DPI, read once: a system-aware program keeps it for its life.
int SystemDpi() {
    static const int dpi = [] {
        const WindowDc screen(nullptr);
        const int logPixels = GetDeviceCaps(screen.Get(), LOGPIXELSY);
        return logPixels > 0 ? logPixels : kBaseDpi;
    }();
    return dpi;
}

int Scaled(int pixelsAt96Dpi) {
    return MulDiv(pixelsAt96Dpi, SystemDpi(), kBaseDpi);
}

}  // namespace

CSnapshotFrame::CSnapshotFrame()
    : CSnapshotMonitor(Win32MonitorPlatform(ViewerLog())),
      m_dlgSave(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, nullptr) {
}

// The monitor keeps the events as plain handles, which its thread copies at
// its start; the frame owns them and closes each here, in this order.
CSnapshotFrame::~CSnapshotFrame() {
    for (OsHandle* event :
         {&m_hExitEvent, &m_hRefreshEvent, &m_hHideEvent, &m_hCameraChangeEvent}) {
        const UniqueKernelHandle owned(std::exchange(*event, nullptr));
    }
}

BOOL CSnapshotFrame::PreCreateWindow(CREATESTRUCTA& cs) {
    if (!CFrameWnd::PreCreateWindow(cs)) {
        return FALSE;
    }
    cs.cx = Scaled(kFrameWidth);
    cs.cy = Scaled(kFrameHeight);
    cs.lpszName = kCaption;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    cs.lpszClass = RegisterWndClass(0);
    return TRUE;
}

int CSnapshotFrame::OnCreate(CREATESTRUCTW* cs) {
    if (CFrameWnd::OnCreate(cs) == -1) {
        return -1;
    }
    const RECT empty = {0, 0, 0, 0};
    if (!m_wndView.Create(nullptr, nullptr, kViewStyle, empty, this, AFX_IDW_PANE_FIRST)) {
        return -1;
    }
    if (!m_wndStatusBar.Create(this, kStatusBarStyle, kStatusBarId)) {
        return -1;
    }
    const UINT indicators[] = {0, 0};
    if (!m_wndStatusBar.SetIndicators(indicators, 2)) {
        return -1;
    }
    m_wndStatusBar.SetPaneInfo(0, 0, kPaneStretch | kPaneNoBorders, 0);
    m_wndStatusBar.SetPaneInfo(1, 0, kPaneNormal, Scaled(kSizePaneWidth));
    SetMessageText(kIdleMessageId);

    m_dlgSave.m_ofn.hwndOwner = m_hWnd;
    // One description, in the user's language, and its pattern, each ended
    // by a NUL, and a NUL after the pair.
    m_strSaveFilter = WideFromUtf8(LoadResourceString(IDS_BITMAP_FILTER));
    m_strSaveFilter.append(1, L'\0').append(L"*.bmp").append(2, L'\0');
    m_dlgSave.m_ofn.lpstrFilter = m_strSaveFilter.c_str();
    m_dlgSave.m_ofn.lpstrDefExt = L"bmp";

    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME));
    SendMessageA(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageA(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));

    CreateEvents();
    return 0;
}

// Where an event already exists, CreateEventA opens it; a signal left in it
// is dropped by the reset.
void CSnapshotFrame::CreateEvents() {
    const auto named = [](BOOL manualReset, const char* name) -> OsHandle {
        const HANDLE event = CreateEventA(nullptr, manualReset, FALSE, name);
        if (event == nullptr) {
            LogWin32Failure((std::string("CreateEventA \"") + name + "\"").c_str(), GetLastError());
        } else {
            ResetEvent(event);
        }
        return event;
    };
    m_hExitEvent = named(FALSE, camera::kExitEvent);
    m_hRefreshEvent = named(TRUE, camera::kRefreshEvent);
    m_hHideEvent = named(FALSE, camera::kHideEvent);
    // Without it the monitor polls, as it always did.
    m_hCameraChangeEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (m_hCameraChangeEvent == nullptr) {
        LogWin32Failure("CreateEventA", GetLastError());
    }
    m_hDisplayDone.Reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    if (!m_hDisplayDone) {
        LogWin32Failure("CreateEventA", GetLastError());
    }
}

// The user's close box, Alt+F4 and File > Exit only hide the window; the
// program ends when the monitor has seen the exit event.
void CSnapshotFrame::OnClose() {
    if (m_bClosing) {
        CFrameWnd::OnClose();
    } else {
        ShowWindow(m_hWnd, SW_HIDE);
    }
}

void CSnapshotFrame::OnSetFocus(HWND) {
    SetFocus(m_wndView.m_hWnd);
}

void CSnapshotFrame::OnPaint() {
    PAINTSTRUCT paint;
    BeginPaint(m_hWnd, &paint);
    ShowPictureSize();
    EndPaint(m_hWnd, &paint);
}

void CSnapshotFrame::ShowPictureSize() {
    PictureSize size = {};
    const CSnapshotImage* image = m_wndView.Image();
    if (image != nullptr && image->GetSize(size) == IMG_OK) {
        char text[32];
        std::snprintf(text, sizeof text, "%d x %d", size.cx, size.cy);
        m_wndStatusBar.SetPaneText(1, text, TRUE);
    }
}

BOOL CSnapshotFrame::OnCmdMsg(UINT id, int code) {
    if (m_wndView.OnCmdMsg(id, code)) {
        return TRUE;
    }
    return CFrameWnd::OnCmdMsg(id, code);
}

BOOL CSnapshotFrame::OnCommand(UINT id) {
    if (id == ID_FILE_SAVE_AS) {
        OnFileSaveAs();
        return TRUE;
    }
    return FALSE;
}

// File > Save As. The BMP goes to a temporary file beside the chosen one and
// replaces it only when complete; with no picture, nothing is created.
void CSnapshotFrame::OnFileSaveAs() {
    PictureSize size = {};
    const CSnapshotImage* image = m_wndView.Image();
    if (image == nullptr || image->GetSize(size) != IMG_OK) {
        ViewerLog().Line("Save As: no picture to save");
        return;
    }
    if (m_dlgSave.DoModal() != IDOK) {
        return;
    }
    const SnapshotFileResult saved =
        SaveSnapshotFile(*image, m_dlgSave.GetPathName(), ImageFileFormat::bmp);
    if (!saved.Ok()) {
        ViewerLog().Line("Save As: " + saved.reason);
    }
}

// Hands the open raw file to this window's thread and waits until the
// snapshot is shown, or until the exit event comes: then the display ends
// on its own while this instance gives way.
int CSnapshotFrame::ShowSnapshot() {
    std::unique_ptr<CFile> file = OpenRawSnapshot();
    if (!file || !m_hDisplayDone) {
        return 0;
    }
    ResetEvent(m_hDisplayDone.Get());
    CFile* handed = file.release();
    if (!PostMessageA(m_hWnd, WM_DISPLAY_SNAPSHOT, 0, reinterpret_cast<LPARAM>(handed))) {
        LogWin32Failure("PostMessageA", GetLastError());
        file.reset(handed);
        return 0;
    }
    if (WaitForExitOr(m_hDisplayDone.Get(), INFINITE) != Wake::other) {
        return 0;
    }
    return m_nDisplayResult;
}

void CSnapshotFrame::HideViewer() {
    ShowWindow(m_hWnd, SW_HIDE);
}

void CSnapshotFrame::PostCloseRequest() {
    PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
}

void CSnapshotFrame::ReleaseInstance() {
    if (m_fnReleaseInstance) {
        m_fnReleaseInstance();
    }
}

LRESULT CSnapshotFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DISPLAY_SNAPSHOT) {
        std::unique_ptr<CFile> file(reinterpret_cast<CFile*>(lParam));
        m_nDisplayResult = DisplaySnapshot(*file);
        file.reset();
        SetEvent(m_hDisplayDone.Get());
        return 0;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

unsigned long __stdcall MonitorThreadProc(void* frame) {
    static_cast<CSnapshotFrame*>(frame)->RunMonitor();
    return 0;
}
