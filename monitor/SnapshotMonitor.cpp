#include "SnapshotMonitor.h"

#include <cstdint>
#include <new>

#include "CameraDriverInterface.h"
#include "CameraKeyWatch.h"
#include "MonitorHandles.h"
#include "MonitorSchedule.h"
#include "RegistryReads.h"

CSnapshotMonitor::CSnapshotMonitor(const MonitorPlatform& platform) : m_platform(platform) {}

CSnapshotMonitor::~CSnapshotMonitor() = default;

// The description is read at start, and at each poll while it is missing (a
// camera plugged in for the first time after the viewer started); once it
// is read, a later change of DriverDesc is seen only after a restart.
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
//
// Between polls, a change of the camera key (the driver's new status) runs
// the status handshake at once, but at most once per kNotifiedGapMs, so that
// a storm of writes can't keep the thread busy; the reconnect check keeps to
// the period.
void CSnapshotMonitor::RunMonitor() {
    ReadDriverDesc();
    const OsHandle events[4] = {m_hExitEvent, m_hRefreshEvent, m_hHideEvent, m_hCameraChangeEvent};
    if (events[0] == nullptr) {
        return;
    }
    SystemApi& clock = m_platform.system;
    CameraKeyWatch watch(m_platform.registry, m_platform.log, m_hCameraChangeEvent);
    watch.Arm();
    MonitorSchedule schedule(clock.NowMs(), kPollingPeriodMs, kNotifiedGapMs);
    do {
        if (events[1] == nullptr || events[2] == nullptr) {
            return;
        }
        const uint32_t result = m_platform.events.WaitAny(events, watch.Armed() ? 4 : 3,
                                                          schedule.WaitMs(clock.NowMs()));
        if (!OnWake(result, watch, schedule)) {
            return;
        }
        const MonitorSchedule::Due due =
            schedule.DueAt(clock.NowMs(), result == win32::kWaitTimeout);
        if (!due.handshake) {
            continue;
        }
        if (due.poll) {
            CheckDeviceReconnect();
        }
        // Armed before the handshake, so that a write during it is seen.
        watch.Arm();
        PollSnapshotStatus();
        schedule.HandshakeRan(clock.NowMs(), due.poll);
    } while (events[0] != nullptr);
}

bool CSnapshotMonitor::OnWake(uint32_t result, CameraKeyWatch& watch, MonitorSchedule& schedule) {
    if (result == win32::kWaitObject0) {
        Close();
        return false;
    }
    if (result == win32::kWaitObject0 + 1) {
        ShowSnapshot();
        if (m_bExitTaken) {
            // The refresh is left alone: it may already be a new instance's.
            Close();
            return false;
        }
        // Absorbs a refresh signalled while the snapshot was being shown.
        m_platform.events.Reset(m_hRefreshEvent);
    } else if (result == win32::kWaitObject0 + 2) {
        HideViewer();
    } else if (result == win32::kWaitObject0 + 3) {
        watch.Fired();
        schedule.Notified(m_platform.system.NowMs());
    } else if (result == win32::kWaitFailed) {
        // A failing wait returns at once; pausing keeps the loop from spinning.
        m_platform.system.Sleep(kPollingPeriodMs);
    }
    return true;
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
    HeldFileRetry retry;
    retry.pauseMs = kHeldFileRetryPauseMs;
    retry.budgetMs = kHeldFileRetryBudgetMs;
    retry.nowMs = [&clock] { return clock.NowMs(); };
    // The exit event ends the retry; a failing wait still pauses.
    retry.pause = [this, &clock](uint32_t pauseMs) {
        const Wake wake = WaitForExitOr(nullptr, pauseMs);
        if (wake == Wake::failed) {
            clock.Sleep(pauseMs);
        }
        return wake != Wake::exit;
    };
    return ::RetryWhileHeld(retry, attempt);
}
