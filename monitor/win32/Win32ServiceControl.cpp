/*
 * Queries, stops and starts a Windows service through handles: the manager's handle opens the
 * service's, and Close releases either kind. A successful Query or Stop copies the state and wait
 * hint out; a failed one leaves the caller's status as it was.
 */
#include <windows.h>

#include "Win32Platform.h"

namespace {

SC_HANDLE AsService(OsHandle handle) {
    return static_cast<SC_HANDLE>(handle);
}

void Copy(const SERVICE_STATUS& from, ServiceStatus& to) {
    to.currentState = from.dwCurrentState;
    to.waitHint = from.dwWaitHint;
}

}  // namespace

OsHandle Win32ServiceControl::OpenManager() {
    return OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
}

OsHandle Win32ServiceControl::OpenNamedService(OsHandle manager, const char* name) {
    // Exactly the rights that Query, Stop and Start need; a service that denies one of them can't
    // be opened at all.
    return OpenServiceA(AsService(manager), name,
                        SERVICE_QUERY_STATUS | SERVICE_STOP | SERVICE_START);
}

bool Win32ServiceControl::Query(OsHandle service, ServiceStatus& status) {
    SERVICE_STATUS raw = {};
    if (!QueryServiceStatus(AsService(service), &raw)) {
        return false;
    }
    Copy(raw, status);
    return true;
}

bool Win32ServiceControl::Stop(OsHandle service, ServiceStatus& status) {
    SERVICE_STATUS raw = {};
    // Success means the request was accepted; the service may still be stopping, which Query then
    // shows.
    if (!ControlService(AsService(service), SERVICE_CONTROL_STOP, &raw)) {
        return false;
    }
    Copy(raw, status);
    return true;
}

bool Win32ServiceControl::Start(OsHandle service) {
    return StartServiceA(AsService(service), 0, nullptr) != FALSE;
}

void Win32ServiceControl::Close(OsHandle handle) {
    CloseServiceHandle(AsService(handle));
}
