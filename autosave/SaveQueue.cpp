/*
 * Passes snapshots from the pushing thread to one worker thread, which saves them in order and
 * collects the outcomes until TakeFinished fetches them. One mutex guards the queue, the snapshot
 * being saved, the outcomes and the flags; one condition variable wakes both the worker and those
 * waiting for it. The lock is released during a save and the callback, so pushes needn't wait for
 * an encoding.
 */
#include "SaveQueue.h"

#include "SnapshotSpool.h"

SaveQueue::SaveQueue(SnapshotSaver& saver, SnapshotSpool* spool, std::function<void()> onFinished)
    : m_saver(saver),
      m_spool(spool),
      m_onFinished(std::move(onFinished)),
      m_worker([this] { Work(); }) {}

SaveQueue::~SaveQueue() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_bEnding = true;
    }
    m_changed.notify_all();
    m_worker.join();
}

void SaveQueue::Push(std::unique_ptr<TakenSnapshot> snapshot) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bDurably) {
            Keep(*snapshot);
        }
        m_waiting.push_back(std::move(snapshot));
        MarkInHand();
    }
    m_changed.notify_all();
}

size_t SaveQueue::InHand() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_waiting.size() + (m_saving ? 1 : 0);
}

std::vector<SaveQueue::Finished> SaveQueue::TakeFinished() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Finished> finished;
    finished.swap(m_finished);
    return finished;
}

void SaveQueue::WaitUntilSaved() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_waiting.empty() && !m_saving; });
}

bool SaveQueue::WaitUntilSaved(std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, bound, [this] { return m_waiting.empty() && !m_saving; });
}

void SaveQueue::KeepDurably(bool durably) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_bDurably = durably && m_spool != nullptr;
    if (!m_bDurably) {
        return;
    }
    if (m_saving) {
        Keep(*m_saving);
    }
    for (const std::unique_ptr<TakenSnapshot>& snapshot : m_waiting) {
        Keep(*snapshot);
    }
}

// Under the lock, as the end of a save is: a snapshot is never kept after
// its save ended, which would save it twice at the next start.
void SaveQueue::Keep(TakenSnapshot& snapshot) {
    if (snapshot.keptAs.empty()) {
        snapshot.keptAs = m_spool->Keep(snapshot);
    }
}

void SaveQueue::Work() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_waiting.empty() || m_bEnding; });
        // Ending alone doesn't stop the loop: it returns only once the queue is empty, so the
        // destructor's join waits for the remaining saves.
        if (m_waiting.empty()) {
            return;
        }
        m_saving = std::move(m_waiting.front());
        m_waiting.pop_front();
        lock.unlock();
        SaveOutcome outcome = m_saver.Save(*m_saving);
        lock.lock();
        // Checked only after relocking, since KeepDurably may have spooled the snapshot during its
        // save. The record is dropped after a failed save too.
        if (!m_saving->keptAs.empty()) {
            m_spool->Drop(m_saving->keptAs);
        }
        // The move leaves m_saving null, so the mark and the waiters' conditions no longer count
        // this snapshot.
        m_finished.push_back({std::move(m_saving), std::move(outcome)});
        MarkInHand();
        m_changed.notify_all();
        if (m_onFinished) {
            // The callback may call InHand or TakeFinished, which lock this same non-recursive
            // mutex.
            lock.unlock();
            m_onFinished();
            lock.lock();
        }
    }
}

void SaveQueue::MarkInHand() {
    std::vector<FileStamp> stamps;
    const auto add = [&stamps](const std::unique_ptr<TakenSnapshot>& snapshot) {
        if (snapshot && snapshot->stamp) {
            stamps.push_back(*snapshot->stamp);
        }
    };
    add(m_saving);
    for (const std::unique_ptr<TakenSnapshot>& snapshot : m_waiting) {
        add(snapshot);
    }
    m_saver.MarkInHand(stamps);
}
