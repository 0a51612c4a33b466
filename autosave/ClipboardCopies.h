#pragma once

// The copies of the snapshots to the clipboard ("Copy each snapshot to the
// clipboard"), made on a thread of their own once the snapshot is queued:
// a program that holds the clipboard and doesn't answer holds up no
// snapshot and no answer to the driver. One copy is made at a time; a
// snapshot taken meanwhile waits for it, and a later one takes its place,
// the one it replaced logged as not copied. Each copy that fails is logged.

#include <memory>

#include "SnapshotClipboard.h"

class CSnapshotImage;
class MessageLog;

class ClipboardCopies {
public:
    // How long the end of the run waits for a copy being made; past it, the
    // copy is left to the end of the process.
    static constexpr unsigned kEndWaitMs = 2000;

    ClipboardCopies(std::shared_ptr<SnapshotClipboard> clipboard, MessageLog& log);
    ~ClipboardCopies();
    ClipboardCopies(const ClipboardCopies&) = delete;
    ClipboardCopies& operator=(const ClipboardCopies&) = delete;

    // Any thread; returns at once.
    void Copy(std::shared_ptr<const CSnapshotImage> image);
    // Whether a copy is being made or waits.
    bool Busy() const;

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};
