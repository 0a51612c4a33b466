#pragma once

// Saves the taken snapshots in the order they were taken, one at a time on
// a thread of its own, so that the client reads each raw file and answers
// the driver at once however long an encoding takes. While the session
// ends, every snapshot in hand is kept on the disk too (SnapshotSpool.h)
// until it is saved, so that one Windows cuts off is saved at the next
// start.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "RawSnapshotSaver.h"

class SnapshotSpool;

class SaveQueue {
public:
    struct Finished {
        std::unique_ptr<TakenSnapshot> snapshot;
        SaveOutcome outcome;  // saved, failed or lowSpace
    };

    // `onFinished`, when given, runs on the saving thread after each save,
    // to wake whoever reports the saves.
    explicit SaveQueue(SnapshotSaver& saver, SnapshotSpool* spool = nullptr,
                       std::function<void()> onFinished = {});
    // Saves what still waits before it returns.
    ~SaveQueue();
    SaveQueue(const SaveQueue&) = delete;
    SaveQueue& operator=(const SaveQueue&) = delete;

    void Push(std::unique_ptr<TakenSnapshot> snapshot);
    // Taken and not yet saved, the one being saved included.
    size_t InHand() const;
    // The saves that ended since the last call, in their order.
    std::vector<Finished> TakeFinished();
    // Returns once every snapshot pushed so far is saved or has failed.
    void WaitUntilSaved();
    // The same for at most `bound`; true when none is in hand.
    bool WaitUntilSaved(std::chrono::milliseconds bound);
    // With `durably`, every snapshot in hand, and each one pushed from now
    // on, is kept in the spool until it is saved; without, those pushed
    // from now on are not (the end of the session was called off).
    void KeepDurably(bool durably);

private:
    void Work();
    // Tells the saver what is in hand; called with the lock held.
    void MarkInHand();
    // Keeps the snapshot in the spool unless it is; with the lock held.
    void Keep(TakenSnapshot& snapshot);

    SnapshotSaver& m_saver;
    SnapshotSpool* const m_spool;
    const std::function<void()> m_onFinished;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<TakenSnapshot>> m_waiting;
    std::unique_ptr<TakenSnapshot> m_saving;
    std::vector<Finished> m_finished;
    bool m_bEnding = false;
    bool m_bDurably = false;
    std::thread m_worker;  // last, so that it starts after the members it uses
};
