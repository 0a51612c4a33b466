#pragma once

// The clipboard, behind a seam: each snapshot the auto-saver takes may go
// there too ("Copy each snapshot to the clipboard"), as the pixel rows of
// the viewer's Save As BMP. The real one is win32/Win32Clipboard; tests
// substitute a fake.

#include <string>

class CSnapshotImage;

class SnapshotClipboard {
public:
    virtual ~SnapshotClipboard() = default;
    // Puts the picture on the clipboard; why it couldn't, or "". Never
    // waits long: a clipboard that another program holds open is tried
    // again briefly, then given up.
    virtual std::string Put(const CSnapshotImage& image) = 0;
};
