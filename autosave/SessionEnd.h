#pragma once

// The end of the user's session while snapshots wait to be saved. Windows
// asks first (WM_QUERYENDSESSION): every snapshot in hand is then kept on
// the disk (SaveQueue::KeepDurably), and so is each one taken until the
// end, and the end is held up while any is in hand. When the session ends
// (WM_ENDSESSION) the saves go on for as long as Windows allows; what is
// still in hand when the process is ended is saved at the next start, into
// the folder and under the name it would have had. A session end called
// off puts the run back as it was.

#include <chrono>
#include <cstddef>
#include <vector>

#include "base/FileFacts.h"

class MessageLog;
class SaveQueue;
class SnapshotSaver;
class SnapshotSpool;

class SessionEnd {
public:
    // How long the saves may go on once the session ends: Windows ends a
    // process that takes longer than 5 s to answer WM_ENDSESSION.
    static constexpr std::chrono::milliseconds kSavingBound{4000};

    SessionEnd(SaveQueue& queue, MessageLog& log) : m_queue(queue), m_log(log) {}

    // Windows asks whether the session may end: true while snapshots are in
    // hand, which holds it up.
    bool Asked();
    // The session ends (`ending`), or the end was called off.
    void Ends(bool ending, std::chrono::milliseconds bound = kSavingBound);

private:
    SaveQueue& m_queue;
    MessageLog& m_log;
};

// At the start: saves what the last run kept at the end of its session,
// each as it was taken, logs each, and drops its record; one whose save
// fails is kept for the next start. The stamps of the snapshots saved or
// kept, which the last run's mark of what it held names too: none of them
// is lost.
std::vector<FileStamp> SaveWhatTheLastSessionKept(SnapshotSpool& spool, SnapshotSaver& saver,
                                                  MessageLog& log);
