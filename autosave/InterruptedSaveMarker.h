#pragma once

// The snapshots in hand, marked on disk until they are saved: a line
// "SIZE WRITETIME" of the raw file each. A run that ends abnormally (a
// crash, a kill) leaves the mark for the next start, which learns what it
// didn't save and whether the raw file still holds one of them.

#include <string>
#include <vector>

#include "base/FileFacts.h"

class ClientSignals;
class MessageLog;

class InterruptedSaveMarker {
public:
    InterruptedSaveMarker(std::string markerPath, std::string rawPath);

    // Marks `stamps` as in hand; none removes the mark. A mark that can't be
    // written costs only the recovery after a crash.
    void Mark(const std::vector<FileStamp>& stamps) const;

    struct InterruptedSaves {
        int count = 0;              // snapshots the last run didn't save
        bool rawUnchanged = false;  // the raw file still holds one of them
    };
    // At start: what the last run left unsaved, but for the snapshots of
    // `handled` (saved or kept elsewhere). The mark is gone afterwards, so
    // that a save that ends the program is never tried again in a loop.
    InterruptedSaves TakeInterrupted(const std::vector<FileStamp>& handled = {}) const;

private:
    const std::string m_markerPath;
    const std::string m_rawPath;
};

// The snapshot the raw file still holds goes to the viewer once; the others
// are gone with the last run's memory, and the log says so.
void HandInterruptedSaves(const InterruptedSaveMarker::InterruptedSaves& interrupted,
                          ClientSignals& signals, MessageLog& log);
