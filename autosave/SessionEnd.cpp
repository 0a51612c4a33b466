#include "SessionEnd.h"

#include "RawSnapshotSaver.h"
#include "SaveQueue.h"
#include "SnapshotSpool.h"
#include "program/MessageLog.h"

bool SessionEnd::Asked() {
    m_queue.KeepDurably(true);
    const size_t inHand = m_queue.InHand();
    if (inHand != 0) {
        m_log.Line("the session is ending while " + std::to_string(inHand) +
                   " snapshot(s) wait to be saved: they are kept for the next start too, and "
                   "the end is held up until they are saved");
    }
    return inHand != 0;
}

void SessionEnd::Ends(bool ending, std::chrono::milliseconds bound) {
    if (!ending) {
        m_queue.KeepDurably(false);
        return;
    }
    if (!m_queue.WaitUntilSaved(bound)) {
        m_log.Line("the session ends with " + std::to_string(m_queue.InHand()) +
                   " snapshot(s) not yet saved: the next start saves them");
    }
}

std::vector<FileStamp> SaveWhatTheLastSessionKept(SnapshotSpool& spool, SnapshotSaver& saver,
                                                  MessageLog& log) {
    std::vector<FileStamp> handled;
    for (SnapshotSpool::Kept& kept : spool.TakeKept()) {
        if (!kept.snapshot) {
            log.Line("a snapshot the last session kept can't be saved: " + kept.why);
            spool.Drop(kept.id);
            continue;
        }
        const std::string taken = LocalTimeText(kept.snapshot->time);
        const SaveOutcome outcome = saver.Save(*kept.snapshot);
        handled.push_back(*kept.snapshot->stamp);
        if (outcome.kind == SaveOutcome::saved) {
            log.Line("saved " + outcome.detail + ", the snapshot taken at " + taken +
                     " that the end of the last session cut off");
            spool.Drop(kept.id);
        } else {
            log.Line("could not save the snapshot taken at " + taken +
                     " that the end of the last session cut off: " + outcome.detail +
                     "; kept for the next start");
            spool.GiveAgain(kept.id);
        }
    }
    return handled;
}
