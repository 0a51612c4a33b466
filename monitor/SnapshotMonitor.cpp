#include "SnapshotMonitor.h"

#include <new>

#include "CameraDriverInterface.h"
#include "MonitorHandles.h"
#include "RegistryReads.h"

CSnapshotMonitor::CSnapshotMonitor(const MonitorPlatform& platform) : m_platform(platform) {}

CSnapshotMonitor::~CSnapshotMonitor() = default;

// The description is read once per thread; a later change of DriverDesc is
// seen only after a restart.
void CSnapshotMonitor::ReadDriverDesc() {
    RegistryApi& registry = m_platform.registry;
    OsHandle opened = nullptr;
    registry.OpenKeyEx(camera::kCameraKey, camera::kCameraReadAccess, opened);
    const UniqueRegistryKey camera = OwnKey(registry, opened);
    if (camera) {
        m_pszDriverDesc = ReadText(registry, camera.Get(), camera::kDriverDesc);
    }
}

// The poll runs once per period whatever the events do: a wait that an
// event ends early only shortens the next wait, and once the period is over
// the poll follows the event's handling at once. Otherwise any process that
// signals an event more often than the period would stop the handshake.
void CSnapshotMonitor::RunMonitor() {
    ReadDriverDesc();
    const OsHandle events[3] = {m_hExitEvent, m_hRefreshEvent, m_hHideEvent};
    if (events[0] == nullptr) {
        return;
    }
    EventApi& api = m_platform.events;
    SystemApi& clock = m_platform.system;
    uint64_t nextPoll = clock.NowMs() + kPollingPeriodMs;
    do {
        if (events[1] == nullptr || events[2] == nullptr) {
            return;
        }
        const uint64_t now = clock.NowMs();
        const uint32_t wait = nextPoll > now ? static_cast<uint32_t>(nextPoll - now) : 0;
        const uint32_t result = api.WaitAny(events, 3, wait);
        if (result == win32::kWaitObject0) {
            Close();
            return;
        }
        if (result == win32::kWaitObject0 + 1) {
            ShowSnapshot();
            if (m_bExitTaken) {
                // The refresh is left alone: it may already be a new instance's.
                Close();
                return;
            }
            // Absorbs a refresh signalled while the snapshot was being shown.
            api.Reset(events[1]);
        } else if (result == win32::kWaitObject0 + 2) {
            HideViewer();
        } else if (result == win32::kWaitFailed) {
            // A failing wait returns at once; pausing keeps the loop from spinning.
            clock.Sleep(kPollingPeriodMs);
        }
        if (result == win32::kWaitTimeout || clock.NowMs() >= nextPoll) {
            CheckDeviceReconnect();
            PollSnapshotStatus();
            nextPoll = clock.NowMs() + kPollingPeriodMs;
        }
    } while (events[0] != nullptr);
}

// The exit event has been taken: from here on this instance gives way to a
// new one and answers the driver no more.
void CSnapshotMonitor::Close() {
    ReleaseInstance();
    m_bClosing = true;
    // The frame may be destroyed from here on: touch nothing of it.
    PostCloseRequest();
}

CSnapshotMonitor::Wake CSnapshotMonitor::WaitForExitOr(OsHandle other, uint32_t timeoutMs) {
    const OsHandle handles[2] = {m_hExitEvent, other};
    const uint32_t result = m_platform.events.WaitAny(handles, other != nullptr ? 2 : 1, timeoutMs);
    if (result == win32::kWaitObject0) {
        m_bExitTaken = true;
        return Wake::exit;
    }
    if (other != nullptr && result == win32::kWaitObject0 + 1) {
        return Wake::other;
    }
    if (result == win32::kWaitFailed) {
        return Wake::failed;
    }
    return Wake::timeout;
}

CSnapshotMonitor::OpenAttempt CSnapshotMonitor::RetryWhileHeld(
    const std::function<OpenAttempt()>& attempt) {
    SystemApi& clock = m_platform.system;
    const uint64_t giveUpAt = clock.NowMs() + kHeldFileRetryBudgetMs;
    for (;;) {
        const OpenAttempt outcome = attempt();
        if (outcome != OpenAttempt::held || clock.NowMs() >= giveUpAt) {
            return outcome;
        }
        switch (WaitForExitOr(nullptr, kHeldFileRetryPauseMs)) {
            case Wake::exit:
                return OpenAttempt::held;
            case Wake::failed:
                clock.Sleep(kHeldFileRetryPauseMs);
                break;
            case Wake::timeout:
            case Wake::other:
                break;
        }
    }
}
