#include "Win32ClientSignals.h"

#include "monitor/CameraDriverInterface.h"

Win32ClientSignals::Win32ClientSignals(HANDLE exitEvent)
    : m_hExit(exitEvent), m_hChange(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}

bool Win32ClientSignals::WatchKey(OsHandle key) {
    if (!m_hChange) {
        return false;
    }
    if (key == m_watchedKey) {
        return true;
    }
    if (RegNotifyChangeKeyValue(static_cast<HKEY>(key), FALSE, REG_NOTIFY_CHANGE_LAST_SET,
                                m_hChange.Get(), TRUE) != ERROR_SUCCESS) {
        return false;
    }
    m_watchedKey = key;
    return true;
}

ClientSignals::Wake Win32ClientSignals::Wait(uint32_t timeoutMs) {
    const HANDLE handles[2] = {m_hExit, m_hChange.Get()};
    const DWORD count = m_hChange ? 2 : 1;
    switch (WaitForMultipleObjects(count, handles, FALSE, timeoutMs)) {
        case WAIT_OBJECT_0:
            return Wake::exit;
        case WAIT_OBJECT_0 + 1:
            m_watchedKey = nullptr;
            return Wake::change;
        case WAIT_TIMEOUT:
            return Wake::timeout;
        default:
            Sleep(timeoutMs);  // a failed wait must not turn the loop into a spin
            return Wake::timeout;
    }
}

bool Win32ClientSignals::SignalViewer() {
    const UniqueKernelHandle refresh(OpenEventA(EVENT_MODIFY_STATE, FALSE, camera::kRefreshEvent));
    return refresh && SetEvent(refresh.Get()) != FALSE;
}
