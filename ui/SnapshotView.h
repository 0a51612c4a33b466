#pragma once

// The child window that shows the snapshot: it owns the picture and a memory
// DC holding the picture's device bitmap, paints by copying from that DC at
// its scroll offsets, and scrolls by its two bars only (a line is 1 pixel, a
// page 10). The picture is loaded and rendered by the frame's snapshot
// display, on this window's thread.

#include <windows.h>

#include <memory>

#include "framework/Win32Handles.h"
#include "framework/Window.h"
#include "image/SnapshotImage.h"

class CSnapshotView : public CWnd {
public:
    CSnapshotView();
    ~CSnapshotView() override;

    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;

    // The scroll offsets of the picture's top-left corner in the view.
    POINT ScrollOffset() const;

    // A registered message that reports one scroll-bar value, for tests that
    // drive the program from outside: wParam = bar (SB_HORZ, SB_VERT) x 16 +
    // field (0 position, 1 page, 2 largest position).
    static UINT QueryScrollMessage();

    std::unique_ptr<CSnapshotImage> m_pImage;
    UniqueMemoryDc m_hMemDC;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnPaint();
    void OnScroll(int bar, int code, int trackPosition);
    LRESULT AnswerScrollQuery(WPARAM what) const;
};

// The largest position a Win32 scroll bar takes with this information.
int LargestScrollPosition(const SCROLLINFO& info);
