#pragma once

// A status bar along the bottom of its frame, on the common status control,
// with panes that have an ID, a style and a width; SBPS_STRETCH panes share
// what the others leave.

#include <windows.h>

#include <string>
#include <vector>

#include "FrameLayout.h"
#include "Window.h"

constexpr UINT kStatusBarId = 0xE801;          // AFX_IDW_STATUS_BAR
constexpr DWORD kBarStyleBottom = 0x00008200;  // CBRS_BOTTOM
constexpr UINT kPaneNormal = 0;                // SBPS_NORMAL

class CStatusBar : public CWnd {
public:
    BOOL Create(CWnd* parent, DWORD style, UINT id);
    BOOL SetIndicators(const UINT* ids, int count);
    void SetPaneInfo(int index, UINT id, UINT style, int width);
    // Sets a pane's text, widening a fixed pane that is too narrow for it.
    BOOL SetPaneText(int index, const char* text, BOOL update = TRUE);
    std::string GetPaneText(int index) const;
    // Fits the bar to the bottom of its parent's client area.
    void Reposition();
    int Height() const;

private:
    void ApplyParts();
    // The width a fixed pane needs to show the text whole.
    int WidthFor(const char* text) const;

    std::vector<UINT> m_ids;
    std::vector<StatusPane> m_panes;
};
