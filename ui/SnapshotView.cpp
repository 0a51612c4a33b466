#include "SnapshotView.h"

#include "ScrollStep.h"
#include "base/win32/Handles.h"

namespace {

HDC CreateScreenCompatibleDc() {
    const WindowDc screen(nullptr);
    HDC memory = CreateCompatibleDC(screen.Get());
    if (memory == nullptr) {
        LogWin32Failure("CreateCompatibleDC", GetLastError());
    }
    return memory;
}

}  // namespace

int LargestScrollPosition(const SCROLLINFO& info) {
    // A page of 0 counts as 1, matching BarMax: overflow 160 with page 10 gives nMax 169, and 169
    // - 10 + 1 is 160 again.
    const int page = info.nPage > 0 ? static_cast<int>(info.nPage) : 1;
    return info.nMax - page + 1 > info.nMin ? info.nMax - page + 1 : info.nMin;
}

CSnapshotView::CSnapshotView() : m_hMemDC(CreateScreenCompatibleDc()) {}

CSnapshotView::~CSnapshotView() = default;

UINT CSnapshotView::QueryScrollMessage() {
    static const UINT message = RegisterWindowMessageA("Kelvaro.QueryScroll");
    return message;
}

BOOL CSnapshotView::PreCreateWindow(CREATESTRUCTA& cs) {
    if (!CWnd::PreCreateWindow(cs)) {
        return FALSE;
    }
    cs.style &= ~static_cast<LONG>(WS_BORDER);
    cs.style |= WS_HSCROLL | WS_VSCROLL;
    cs.lpszClass =
        RegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW),
                         reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    return TRUE;
}

CSnapshotImage& CSnapshotView::ImageToLoad() {
    if (!m_pImage) {
        m_pImage = std::make_unique<CSnapshotImage>(PictureSize{640, 480});
    }
    return *m_pImage;
}

int CSnapshotView::RenderImage() {
    if (!m_pImage) {
        return IMG_NO_IMAGE;
    }
    const WindowDc dc(m_hWnd);
    const int rendered = m_pImage->Render(dc.Get(), m_hMemDC.Get());
    InvalidateRect(m_hWnd, nullptr, FALSE);
    return rendered;
}

POINT CSnapshotView::ScrollOffset() const {
    return {GetScrollPos(m_hWnd, SB_HORZ), GetScrollPos(m_hWnd, SB_VERT)};
}

// Runs whenever part of the view is uncovered or invalidated.
void CSnapshotView::OnPaint() {
    PAINTSTRUCT paint;
    // BeginPaint also validates the update region; without it WM_PAINT would keep coming.
    HDC dc = BeginPaint(m_hWnd, &paint);
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    const POINT offset = ScrollOffset();
    if (m_hMemDC) {
        BitBlt(dc, 0, 0, client.right, client.bottom, m_hMemDC.Get(), offset.x, offset.y, SRCCOPY);
    }
    EndPaint(m_hWnd, &paint);
}

// Moves the bar, then shifts the picture by the distance the bar really
// moved: a Win32 bar may hold a position other than the one asked for.
void CSnapshotView::OnScroll(int bar, int code, int trackPosition) {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(m_hWnd, bar, &info);
    const int old = info.nPos;
    const int wanted =
        ScrolledPosition(code, old, trackPosition, info.nMin, LargestScrollPosition(info));
    SetScrollPos(m_hWnd, bar, wanted, TRUE);
    // Going from 100 to 110 gives -10, which shifts the pixels left or up.
    const int moved = old - GetScrollPos(m_hWnd, bar);
    if (bar == SB_HORZ) {
        ScrollWindow(m_hWnd, moved, 0, nullptr, nullptr);
    } else {
        ScrollWindow(m_hWnd, 0, moved, nullptr, nullptr);
    }
}

LRESULT CSnapshotView::AnswerScrollQuery(WPARAM what) const {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    // A query of 18 splits into bar 1 (SB_VERT) and field 2, the largest position.
    GetScrollInfo(m_hWnd, static_cast<int>(what >> 4), &info);
    switch (what & 0xF) {
        case 0:
            return info.nPos;
        case 1:
            return static_cast<LRESULT>(info.nPage);
        default:
            return LargestScrollPosition(info);
    }
}

LRESULT CSnapshotView::WindowProc(UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_HSCROLL:
            OnScroll(SB_HORZ, LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_VSCROLL:
            OnScroll(SB_VERT, LOWORD(wParam), HIWORD(wParam));
            return 0;
    }
    // The number is registered at run time, so it cannot be a case label.
    if (message == QueryScrollMessage()) {
        return AnswerScrollQuery(wParam);
    }
    return Default();
}
