#include "MonitorSchedule.h"

#include <algorithm>

MonitorSchedule::MonitorSchedule(uint64_t now, uint32_t pollingPeriodMs, uint32_t notifiedGapMs)
    : m_pollingPeriodMs(pollingPeriodMs),
      m_notifiedGapMs(notifiedGapMs),
      m_nextPoll(now + pollingPeriodMs) {}

uint32_t MonitorSchedule::WaitMs(uint64_t now) const {
    const uint64_t wakeAt = std::min(m_nextPoll, m_notifiedDue);
    return wakeAt > now ? static_cast<uint32_t>(wakeAt - now) : 0;
}

void MonitorSchedule::Notified(uint64_t now) {
    const uint64_t earliest = m_lastHandshake == kNever ? 0 : m_lastHandshake + m_notifiedGapMs;
    m_notifiedDue = std::max(now, earliest);
}

// A wait's timeout is taken for the time it waited for, so that a clock
// that reads a moment early can't make the loop wait again for nothing.
MonitorSchedule::Due MonitorSchedule::DueAt(uint64_t now, bool timedOut) const {
    Due due;
    due.poll = (timedOut && WaitsForPoll()) || now >= m_nextPoll;
    due.handshake = due.poll || (timedOut && !WaitsForPoll()) || now >= m_notifiedDue;
    return due;
}

void MonitorSchedule::HandshakeRan(uint64_t now, bool polled) {
    m_notifiedDue = kNever;
    m_lastHandshake = now;
    if (polled) {
        m_nextPoll = now + m_pollingPeriodMs;
    }
}
