#pragma once

// Saves the taken snapshots in the order they were taken, one at a time on
// a thread of its own, so that the client reads each raw file and answers
// the driver at once however long an encoding takes.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "RawSnapshotSaver.h"

class SaveQueue {
public:
    struct Finished {
        std::unique_ptr<TakenSnapshot> snapshot;
        SaveOutcome outcome;  // saved or failed
    };

    explicit SaveQueue(SnapshotSaver& saver);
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

private:
    void Work();
    // Tells the saver what is in hand; called with the lock held.
    void MarkInHand();

    SnapshotSaver& m_saver;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<TakenSnapshot>> m_waiting;
    std::unique_ptr<TakenSnapshot> m_saving;
    std::vector<Finished> m_finished;
    bool m_bEnding = false;
    std::thread m_worker;  // last, so that it starts after the members it uses
};
