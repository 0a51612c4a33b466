#pragma once

// When the monitor loop runs its next handshake with the driver: at the end
// of each polling period, together with the reconnect check, and soon after
// the camera key's change notification, but never sooner than a least gap
// after the handshake before, so that a burst of notifications can't spin
// the loop. A value: the loop asks it how long to wait and what is due.

#include <cstdint>

class MonitorSchedule {
public:
    // The first period starts at `now`.
    MonitorSchedule(uint64_t now, uint32_t pollingPeriodMs, uint32_t notifiedGapMs);

    // How long to wait from `now` until the next thing is due.
    uint32_t WaitMs(uint64_t now) const;

    // The camera key's notification came at `now`.
    void Notified(uint64_t now);

    struct Due {
        bool poll = false;       // the period is over: the reconnect check runs
        bool handshake = false;  // the handshake runs (with every poll)
    };
    // What is due at `now`, after a wait that `timedOut` or was woken.
    Due DueAt(uint64_t now, bool timedOut) const;

    // The handshake that was due ended at `now`; `polled` when it was the
    // period's, which starts the next period.
    void HandshakeRan(uint64_t now, bool polled);

private:
    static constexpr uint64_t kNever = UINT64_MAX;
    // A wait that times out ends the period, unless a notified handshake
    // came due first.
    bool WaitsForPoll() const { return m_nextPoll <= m_notifiedDue; }

    const uint32_t m_pollingPeriodMs;
    const uint32_t m_notifiedGapMs;
    uint64_t m_nextPoll;
    uint64_t m_lastHandshake = kNever;
    uint64_t m_notifiedDue = kNever;
};
