// The snapshot display: loads the driver's raw snapshot file into the view's
// picture, shows the frame topmost and fitted to the picture, sets up the
// scroll bars, renders the picture into the view's memory DC and repaints.
// A snapshot that can't be loaded changes nothing on the screen.
#include <new>
#include <string>
#include <vector>

#include "ReachablePlace.h"
#include "SnapshotFrame.h"
#include "SnapshotLayout.h"
#include "ViewerLog.h"
#include "base/DiskFile.h"
#include "base/FileException.h"
#include "image/SnapshotFiles.h"
#include "monitor/CameraDriverInterface.h"

namespace {

// Each call puts the bar back to position 0, so a new picture starts at its top left corner.
void SetUpBar(HWND view, int bar, const ScrollBarSetup& setup) {
    if (setup.overflow == 0) {
        SetScrollRange(view, bar, 0, 0, TRUE);  // hides the bar
        return;
    }
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // Windows stops the thumb at nMax - nPage + 1, so the range and the page must be set together:
    // nMax 99 with nPage 20 scrolls to 80 at most.
    info.nMax = setup.BarMax();
    info.nPage = static_cast<UINT>(setup.page);
    info.nPos = 0;
    SetScrollInfo(view, bar, &info, TRUE);
}

ScreenRect ScreenRectOf(const RECT& rect) {
    return {rect.left, rect.top, rect.right, rect.bottom};
}

BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM areas) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info)) {
        reinterpret_cast<std::vector<ScreenRect>*>(areas)->push_back(ScreenRectOf(info.rcWork));
    }
    return TRUE;
}

// Moves the window onto the nearest monitor's work area when it lies mostly
// off every one (ReachablePlace.h): a snapshot shown where the owner can't
// see it is as good as lost.
void KeepReachable(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    std::vector<ScreenRect> areas;
    EnumDisplayMonitors(nullptr, nullptr, &AddWorkArea, reinterpret_cast<LPARAM>(&areas));
    MONITORINFO nearest = {};
    nearest.cbSize = sizeof nearest;
    if (areas.empty() ||
        !GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &nearest)) {
        return;
    }
    const ScreenRect now = ScreenRectOf(rect);
    const ScreenRect place = ReachablePlace(now, areas, ScreenRectOf(nearest.rcWork));
    if (!(place == now)) {
        SetWindowPos(window, nullptr, place.left, place.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

}  // namespace

// Returns the open file, or nullptr after the last attempt; failure then holds that attempt's
// reason.
std::unique_ptr<CFile> CSnapshotFrame::OpenRawSnapshot() {
    std::unique_ptr<CFile> file;
    std::string failure;
    const OpenAttempt outcome = RetryWhileHeld([&] {
        try {
            // Denying write sharing makes the open fail while another process has the file open
            // for writing, and keeps writers out while it is being loaded.
            file = std::make_unique<CDiskFile>(camera::kRawSnapshotPath, CFile::modeRead |
                                                                             CFile::shareDenyWrite |
                                                                             CFile::typeBinary);
            return OpenAttempt::opened;
        } catch (const CFileException& e) {
            failure = e.what();
            // Only a sharing violation counts as held and is worth another try; a missing file,
            // for one, fails at once.
            return e.GetCause() == CFileException::sharingViolation ? OpenAttempt::held
                                                                    : OpenAttempt::failed;
        } catch (const std::bad_alloc&) {
            failure = "no memory for the file object";
            return OpenAttempt::failed;
        }
    });
    if (outcome == OpenAttempt::opened) {
        return file;
    }
    if (!ExitTaken()) {
        ViewerLog().Line("snapshot not shown: " + failure +
                         (outcome == OpenAttempt::held ? "; still held after 1 s, given up" : ""));
    }
    return nullptr;
}

// Returns 0 when nothing was loaded and 1 once the window is shown; ShowSnapshot passes this
// result on to the monitor.
int CSnapshotFrame::DisplaySnapshot(CFile& file) {
    CSnapshotImage* image = nullptr;
    try {
        image = &m_wndView.ImageToLoad();
    } catch (const std::bad_alloc&) {
        ViewerLog().Line("snapshot not shown: no memory for the picture");
        return 0;
    }
    // Loading comes before every window call, so a failure returns with the frame's visibility,
    // size and bars as they were.
    const SnapshotFileResult loaded = LoadRawSnapshot(*image, file, camera::kRawSnapshotPath);
    if (!loaded.Ok()) {
        ViewerLog().Line("snapshot not shown: " + loaded.reason);
        return 0;
    }
    PictureSize size = {};
    image->GetSize(size);
    ShowWindow(m_hWnd, SW_SHOW);
    FitToPicture(size.cx, size.cy);

    const int rendered = m_wndView.RenderImage();
    if (rendered != IMG_OK) {
        // The window is already shown and fitted here, so a failed rendering is only logged and
        // the result is still 1.
        ViewerLog().Line(std::string("picture not rendered: ") + DescribeImageResult(rendered));
    }
    ShowPictureSize();
    return 1;
}

// Sizes the window for the picture and sets up the bars. It keeps its place
// unless that lies mostly off the screens.
void CSnapshotFrame::FitToPicture(int width, int height) {
    const ScrollMetrics metrics = {GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL),
                                   GetSystemMetrics(SM_CXHSCROLL)};
    const SnapshotLayout layout = LayoutForPicture(width, height, m_wndStatusBar.Height(), metrics);
    RECT rect = {0, 0, layout.clientWidth, layout.clientHeight};
    AdjustWindowRect(&rect, WS_CAPTION, TRUE);
    SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_SHOWWINDOW);
    KeepReachable(m_hWnd);
    SetUpBar(m_wndView.m_hWnd, SB_HORZ, layout.horizontal);
    SetUpBar(m_wndView.m_hWnd, SB_VERT, layout.vertical);
}
