#include "SnapshotMonitor.h"

#include <new>

#include "CameraDriverInterface.h"
#include "ScopedRegistryKey.h"

CSnapshotMonitor::CSnapshotMonitor(const MonitorPlatform& platform) : m_platform(platform) {}

CSnapshotMonitor::~CSnapshotMonitor() = default;

// The description is read once per thread; a later change of DriverDesc is
// seen only after a restart. A text stored without its terminator loses its
// last character to the NUL, as the driver's readers always did.
void CSnapshotMonitor::ReadDriverDesc() {
    RegistryApi& registry = m_platform.registry;
    const ScopedRegistryKey camera(registry, registry.OpenKeyEx(camera::kCameraKey));
    if (camera.Get() == nullptr) {
        return;
    }
    uint32_t size = 0;
    if (registry.QueryValue(camera.Get(), camera::kDriverDesc, nullptr, size) != 0 || size == 0) {
        return;
    }
    try {
        m_pszDriverDesc = std::make_unique<char[]>(size);
    } catch (const std::bad_alloc&) {
        m_pszDriverDesc.reset();
        return;
    }
    uint32_t read = size;
    if (registry.QueryValue(camera.Get(), camera::kDriverDesc, m_pszDriverDesc.get(), read) != 0) {
        // The buffer holds no terminated text: never use it as one.
        m_pszDriverDesc.reset();
        return;
    }
    m_pszDriverDesc[read > 0 ? read - 1 : 0] = '\0';
}

void CSnapshotMonitor::RunMonitor() {
    ReadDriverDesc();
    const OsHandle events[3] = {m_hExitEvent, m_hRefreshEvent, m_hHideEvent};
    if (events[0] == nullptr) {
        return;
    }
    EventApi& api = m_platform.events;
    do {
        if (events[1] == nullptr || events[2] == nullptr) {
            return;
        }
        const uint32_t result = api.WaitAny(events, 3, kPollingPeriodMs);
        if (result == win32::kWaitObject0) {
            m_bClosing = true;
            // The frame may be destroyed from here on: touch nothing of it.
            PostCloseRequest();
            return;
        }
        if (result == win32::kWaitObject0 + 1) {
            ShowSnapshot();
            // Absorbs a refresh signalled while the snapshot was being shown.
            api.Reset(events[1]);
        } else if (result == win32::kWaitObject0 + 2) {
            HideViewer();
        } else if (result == win32::kWaitTimeout) {
            CheckDeviceReconnect();
            PollSnapshotStatus();
        } else if (result == win32::kWaitFailed) {
            // A failing wait returns at once; pausing keeps the loop from spinning.
            m_platform.system.Sleep(kPollingPeriodMs);
        }
    } while (events[0] != nullptr);
}
