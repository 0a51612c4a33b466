#include "ClipboardCopies.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "program/MessageLog.h"

// What the copying thread shares with the run; it outlives the run when
// the thread is left to the end of the process.
struct ClipboardCopies::Shared {
    std::shared_ptr<SnapshotClipboard> clipboard;
    std::mutex mutex;
    std::condition_variable changed;
    MessageLog* log;  // null once the run has ended
    std::shared_ptr<const CSnapshotImage> waiting;
    bool copying = false;
    bool ending = false;
    bool ended = false;

    void Line(const std::string& text) {
        if (log != nullptr) {
            log->Line(text);
        }
    }

    void Work() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return waiting || ending; });
            if (!waiting) {
                break;
            }
            const std::shared_ptr<const CSnapshotImage> image = std::move(waiting);
            waiting.reset();
            copying = true;
            lock.unlock();
            const std::string why = clipboard->Put(*image);
            lock.lock();
            copying = false;
            if (!why.empty()) {
                Line("snapshot not copied to the clipboard: " + why);
            }
            changed.notify_all();
        }
        ended = true;
        changed.notify_all();
    }
};

ClipboardCopies::ClipboardCopies(std::shared_ptr<SnapshotClipboard> clipboard, MessageLog& log)
    : m_shared(std::make_shared<Shared>()) {
    m_shared->clipboard = std::move(clipboard);
    m_shared->log = &log;
    std::thread([shared = m_shared] { shared->Work(); }).detach();
}

ClipboardCopies::~ClipboardCopies() {
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    m_shared->ending = true;
    if (m_shared->waiting) {
        m_shared->waiting.reset();
        m_shared->Line("snapshot not copied to the clipboard: the program ended first");
    }
    m_shared->changed.notify_all();
    m_shared->changed.wait_for(lock, std::chrono::milliseconds(kEndWaitMs),
                               [this] { return m_shared->ended; });
    m_shared->log = nullptr;
}

void ClipboardCopies::Copy(std::shared_ptr<const CSnapshotImage> image) {
    const std::lock_guard<std::mutex> lock(m_shared->mutex);
    if (m_shared->waiting) {
        m_shared->Line(
            "snapshot not copied to the clipboard: a later snapshot took its place while the "
            "clipboard was still busy with an earlier one");
    }
    m_shared->waiting = std::move(image);
    m_shared->changed.notify_all();
}

bool ClipboardCopies::Busy() const {
    const std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->copying || m_shared->waiting;
}
