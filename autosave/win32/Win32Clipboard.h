#pragma once

// The clipboard of Windows, for the snapshots the auto-saver copies there:
// CF_DIB, the viewer's Save As BMP without its file header. Opened for the
// window `owner` (the icon's, whose thread answers the messages a clipboard
// owner gets), tried a few times over about a tenth of a second when
// another program holds it open. Emptying the clipboard sends the program
// that owns it WM_DESTROYCLIPBOARD and waits for its answer, however long
// that takes: an owner that doesn't answer a message within a second is
// left alone, and the copy not made. Called on a thread of its own
// (ClipboardCopies), never the one that answers the driver.

#include <windows.h>

#include "SnapshotClipboard.h"

class Win32Clipboard : public SnapshotClipboard {
public:
    explicit Win32Clipboard(HWND owner) : m_owner(owner) {}
    std::string Put(const CSnapshotImage& image) override;

private:
    HWND m_owner;
};
