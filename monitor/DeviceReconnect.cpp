// Restarts the Windows still image service when the camera reconnects: the
// driver's USB_ConnectOk drops from 55 to 0. Once owed, the stop and start
// are attempted at every check until a start made here is seen running.
// The check runs only on the platform versions it was made for (any 5.x and
// any x.0); elsewhere it owes nothing. A session that is not at the console
// only keeps its reading: the console session's viewer restarts the service.
// A restart that Windows refuses is logged once per reconnect.
#include <algorithm>

#include "CameraDriverInterface.h"
#include "MonitorHandles.h"
#include "SnapshotMonitor.h"
#include "base/SystemErrorText.h"

namespace {

constexpr uint64_t kServiceWaitBoundMs = 60000;
constexpr uint32_t kPauseAfterStopMs = 1000;
// Each pass of a service wait sleeps a tenth of the service's wait hint,
// within these limits: a hint of 0 must not spin, a huge one must not
// overshoot the bound.
constexpr uint32_t kShortestSliceMs = 100;
constexpr uint32_t kLongestSliceMs = 10000;

bool VersionGatePasses(const PlatformVersion& v) {
    return v.majorVersion == 5 || v.minorVersion == 0;
}

uint32_t SliceFor(uint32_t waitHint, uint64_t remaining) {
    const uint32_t slice = std::clamp<uint32_t>(waitHint / 10, kShortestSliceMs, kLongestSliceMs);
    return static_cast<uint32_t>(std::min<uint64_t>(slice, remaining));
}

}  // namespace

void CSnapshotMonitor::CheckDeviceReconnect() {
    if (!VersionGatePasses(m_platform.system.GetVersion())) {
        m_bRestartPending = false;
        return;
    }
    RegistryApi& registry = m_platform.registry;
    uint32_t reading = static_cast<uint32_t>(camera::kUnreadableConnectState);
    {
        OsHandle opened = nullptr;
        registry.OpenKeyEx(camera::kCameraKey, camera::kCameraReadAccess, opened);
        const UniqueRegistryKey key = OwnKey(registry, opened);
        if (key.Get() != nullptr) {
            uint32_t size = sizeof reading;
            registry.QueryValue(key.Get(), camera::kUsbConnectOk, &reading, size);
        }
    }
    const int32_t state = static_cast<int32_t>(reading);
    if (state == camera::kDisconnectedState && m_nLastConnectState == camera::kConnectedState) {
        m_bRestartPending = true;
        m_bServiceRefusalLogged = false;
    }
    m_nLastConnectState = state;
    if (!m_platform.system.IsActiveConsoleSession()) {
        m_bRestartPending = false;
    }
    if (!m_bRestartPending) {
        return;
    }

    ServiceControlApi& services = m_platform.services;
    const UniqueServiceHandle manager = OwnServiceHandle(services, services.OpenManager());
    if (!manager) {
        ReportServiceRefusal("the service control manager refused a connection");
        return;
    }
    const UniqueServiceHandle service = OwnServiceHandle(
        services, services.OpenNamedService(manager.Get(), camera::kStillImageService));
    if (!service) {
        ReportServiceRefusal("the service could not be opened to query, stop and start it");
        return;
    }
    StopService(service.Get());
    StartService(service.Get());
}

void CSnapshotMonitor::ReportServiceRefusal(const std::string& what) {
    if (m_bServiceRefusalLogged) {
        return;
    }
    m_bServiceRefusalLogged = true;
    const uint32_t error = m_platform.system.LastError();
    std::string line = std::string("cannot restart the still image service \"") +
                       camera::kStillImageService + "\" after the camera reconnected: " + what +
                       ": " + SystemErrorInWords(static_cast<long>(error));
    if (error == static_cast<uint32_t>(win32::kErrorAccessDenied)) {
        line +=
            "; only administrators may stop and start it: unplug and replug the camera, "
            "or restart Windows, if it stops answering";
    }
    m_platform.log.Line(line);
}

void CSnapshotMonitor::StopService(OsHandle service) {
    ServiceControlApi& services = m_platform.services;
    ServiceStatus status = {};
    if (!services.Query(service, status) || status.currentState == win32::kServiceStopped) {
        return;
    }
    if (!services.Stop(service, status)) {
        ReportServiceRefusal("the service did not accept the stop");
        return;
    }
    WaitWhilePending(service, status, win32::kServiceStopPending);
    if (status.currentState == win32::kServiceStopped) {
        m_platform.system.Sleep(kPauseAfterStopMs);
    }
}

void CSnapshotMonitor::StartService(OsHandle service) {
    ServiceControlApi& services = m_platform.services;
    ServiceStatus status = {};
    if (!services.Query(service, status) || status.currentState == win32::kServiceRunning) {
        return;
    }
    if (!services.Start(service)) {
        ReportServiceRefusal("the service did not start");
        return;
    }
    if (!services.Query(service, status)) {
        return;
    }
    WaitWhilePending(service, status, win32::kServiceStartPending);
    if (status.currentState == win32::kServiceRunning) {
        m_bRestartPending = false;
    }
}

// The bound is tested before every sleep and holds in real time, whatever
// the service's hints say.
void CSnapshotMonitor::WaitWhilePending(OsHandle service, ServiceStatus& status,
                                        uint32_t pendingState) {
    SystemApi& system = m_platform.system;
    const uint64_t start = system.NowMs();
    uint64_t waited = 0;
    while (status.currentState == pendingState && waited < kServiceWaitBoundMs) {
        system.Sleep(SliceFor(status.waitHint, kServiceWaitBoundMs - waited));
        m_platform.services.Query(service, status);
        waited = system.NowMs() - start;
    }
}
