// A small Windows service for the reconnect tests, run in place of the still
// image service. Its behaviour comes from its command line:
//   --stop-pending MS   report STOP_PENDING for MS milliseconds before STOPPED
//   --start-pending MS  report START_PENDING for MS milliseconds before RUNNING
//   --hint MS           the wait hint reported while pending
//   --refuse-stop       accept no controls, so every stop is refused
// Signalling the event named kQuitEvent ends it in any mode: a refused stop
// leaves the service manager no other clean way.
#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

DWORD g_stopPendingMs = 0;
DWORD g_startPendingMs = 0;
DWORD g_hint = 0;
bool g_refuseStop = false;
SERVICE_STATUS_HANDLE g_status = nullptr;
HANDLE g_stopRequested = nullptr;
HANDLE g_quit = nullptr;

void Report(DWORD state, DWORD hint, DWORD checkpoint) {
    SERVICE_STATUS status = {};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted =
        (state == SERVICE_RUNNING && !g_refuseStop) ? SERVICE_ACCEPT_STOP : 0;
    status.dwWaitHint = hint;
    status.dwCheckPoint = checkpoint;
    SetServiceStatus(g_status, &status);
}

// Reports `state` with growing checkpoints for `ms` milliseconds.
void StayPending(DWORD state, DWORD ms) {
    DWORD checkpoint = 1;
    for (DWORD waited = 0; waited < ms; waited += 100) {
        Report(state, g_hint, checkpoint++);
        Sleep(100);
    }
}

DWORD WINAPI Handler(DWORD control, DWORD, void*, void*) {
    if (control == SERVICE_CONTROL_STOP && !g_refuseStop) {
        Report(SERVICE_STOP_PENDING, g_hint, 1);
        SetEvent(g_stopRequested);
        return NO_ERROR;
    }
    return control == SERVICE_CONTROL_INTERROGATE ? NO_ERROR : ERROR_CALL_NOT_IMPLEMENTED;
}

void WINAPI ServiceMain(DWORD, char**) {
    g_status = RegisterServiceCtrlHandlerExA("stisvc", Handler, nullptr);
    StayPending(SERVICE_START_PENDING, g_startPendingMs);
    Report(SERVICE_RUNNING, 0, 0);
    const HANDLE ends[] = {g_stopRequested, g_quit};
    if (WaitForMultipleObjects(2, ends, FALSE, INFINITE) == WAIT_OBJECT_0) {
        StayPending(SERVICE_STOP_PENDING, g_stopPendingMs);
    }
    Report(SERVICE_STOPPED, 0, 0);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--stop-pending") == 0 && hasValue) {
            g_stopPendingMs = std::strtoul(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--start-pending") == 0 && hasValue) {
            g_startPendingMs = std::strtoul(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--hint") == 0 && hasValue) {
            g_hint = std::strtoul(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--refuse-stop") == 0) {
            g_refuseStop = true;
        }
    }
    g_stopRequested = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_quit = CreateEventA(nullptr, TRUE, FALSE, "KelvaroTestServiceQuit");
    char name[] = "stisvc";
    const SERVICE_TABLE_ENTRYA table[] = {{name, ServiceMain}, {nullptr, nullptr}};
    return StartServiceCtrlDispatcherA(table) ? 0 : 1;
}
