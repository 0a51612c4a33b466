#pragma once

// The clipboard of Windows, for the snapshots the auto-saver copies there:
// CF_DIB, the viewer's Save As BMP without its file header. Opened for the
// window `owner` (the icon's, whose thread answers the messages a clipboard
// owner gets), tried a few times over about a tenth of a second when
// another program holds it open.

#include <windows.h>

#include "SnapshotClipboard.h"

class Win32Clipboard : public SnapshotClipboard {
public:
    explicit Win32Clipboard(HWND owner) : m_owner(owner) {}
    std::string Put(const CSnapshotImage& image) override;

private:
    HWND m_owner;
};
