/*
 * Named kernel objects tie the processes of a session together. ServingInstance creates the mutex
 * and both events; the free functions, run in another process, open them by name to detect the
 * auto-saver, signal it or wait for its end.
 */
#include "InstanceControl.h"

#include <cstdio>

#include "base/win32/Process.h"
#include "program/CommandLineConventions.h"

namespace {

constexpr DWORD kStopWaitMs = 10000;

}  // namespace

int StopRunning() {
    const UniqueKernelHandle exit(OpenEventA(EVENT_MODIFY_STATE, FALSE, kExitEvent));
    if (!exit) {
        std::puts("kelvaro-autosave: not running");
        return kExitOk;
    }
    // Opened before the signal, because the name may vanish as soon as the auto-saver ends.
    const UniqueKernelHandle mutex(OpenMutexA(SYNCHRONIZE, FALSE, kInstanceMutex));
    SetEvent(exit.Get());
    if (!mutex) {
        return kExitOk;
    }
    const DWORD waited = WaitForSingleObject(mutex.Get(), kStopWaitMs);
    // An abandoned mutex means that its owner ended without releasing it, which is an end too.
    // Either answer makes this thread the owner, hence the release.
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
        ReleaseMutex(mutex.Get());
        std::puts("kelvaro-autosave: stopped");
        return kExitOk;
    }
    std::fprintf(stderr, "kelvaro-autosave: still running after %lu s\n", kStopWaitMs / 1000);
    return kExitFailed;
}

bool Running() {
    // Tests only that the mutex exists, without waiting for it.
    return UniqueKernelHandle(OpenMutexA(SYNCHRONIZE, FALSE, kInstanceMutex)).IsValid();
}

bool AskRunningToShowSettings() {
    const UniqueKernelHandle request(OpenEventA(EVENT_MODIFY_STATE, FALSE, kSettingsEvent));
    if (!request) {
        return false;
    }
    // The window opens in the auto-saver, not in this process, which the
    // user has just started and so may hand the foreground on.
    AllowSetForegroundWindow(ASFW_ANY);
    return SetEvent(request.Get()) != FALSE;
}

std::optional<SystemFailure> StartDetached(const std::wstring& commandLine) {
    return StartProgram(commandLine, DETACHED_PROCESS).failure;
}

ServingInstance::ServingInstance()
    : m_mutex(CreateMutexA(nullptr, TRUE, kInstanceMutex)),
      m_claimed(m_mutex.IsValid() && GetLastError() != ERROR_ALREADY_EXISTS) {
    if (!m_claimed) {
        return;
    }
    // Auto-reset and unsignalled at first: one signal releases one wait.
    m_exit.Reset(CreateEventA(nullptr, FALSE, FALSE, kExitEvent));
    m_exitError = m_exit ? 0 : GetLastError();
    m_settings.Reset(CreateEventA(nullptr, FALSE, FALSE, kSettingsEvent));
}

ServingInstance::~ServingInstance() {
    if (m_claimed) {
        // Only the owning thread can release a mutex, so the object must be destroyed on the
        // thread that made it.
        ReleaseMutex(m_mutex.Get());
    }
}
