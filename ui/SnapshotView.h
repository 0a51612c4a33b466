#pragma once

// The child window that shows the snapshot: it owns the picture and a memory
// DC holding the picture's device bitmap, paints by copying from that DC at
// its scroll offsets, and scrolls by its two bars only (a line is 1 pixel, a
// page 10). The picture is loaded and rendered by the frame's snapshot
// display, on this window's thread.

#include <windows.h>

#include <memory>

#include "framework/Window.h"
#include "image/RenderTarget_win.h"
#include "image/SnapshotImage.h"

class CSnapshotView : public CWnd {
public:
    CSnapshotView();
    ~CSnapshotView() override;

    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;

    // The scroll offsets of the picture's top-left corner in the view.
    POINT ScrollOffset() const;

    // The one place where the program answers its tests: a registered
    // message that reports one scroll-bar value to a test driving the
    // program from another process, where Wine's GetScrollInfo answers
    // nothing. wParam = bar (SB_HORZ, SB_VERT) x 16 + field (0 position,
    // 1 page, 2 largest position).
    static UINT QueryScrollMessage();

    // The picture shown, or null before the first snapshot.
    CSnapshotImage* Image() const { return m_pImage.get(); }
    // The picture to load the next snapshot into, made at the first; throws
    // std::bad_alloc when there is no memory for it.
    CSnapshotImage& ImageToLoad();
    // Renders the picture into the memory DC and has the view repainted
    // from it; the image's result code.
    int RenderImage();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnPaint();
    void OnScroll(int bar, int code, int trackPosition);
    LRESULT AnswerScrollQuery(WPARAM what) const;

    std::unique_ptr<CSnapshotImage> m_pImage;
    UniqueRenderTarget m_hMemDC;
};

// The largest position a Win32 scroll bar takes with this information.
int LargestScrollPosition(const SCROLLINFO& info);
