/*
 * Blocks the client on several kernel events at once and tells it why it woke: exit, a change or
 * the timeout. A watch fires once: Wait then marks it unarmed and leaves it out of later waits
 * until WatchKey is called for that key again, which reuses its event.
 */
#include "Win32ClientSignals.h"

#include "base/win32/Registry.h"
#include "monitor/CameraDriverInterface.h"

Win32ClientSignals::Win32ClientSignals(HANDLE exitEvent)
    : m_hExit(exitEvent), m_hWake(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

bool Win32ClientSignals::WatchKey(OsHandle key, bool subtree) {
    Watch* watch = nullptr;
    for (Watch& known : m_watches) {
        if (known.key == key) {
            watch = &known;
        }
    }
    if (watch == nullptr) {
        UniqueKernelHandle changed(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        if (!changed) {
            return false;
        }
        m_watches.push_back({key, std::move(changed), false});
        // The pointer is taken after the push, since a growing vector may move its elements.
        watch = &m_watches.back();
    }
    if (watch->armed) {
        return true;
    }
    watch->armed =
        registry::Watch(static_cast<HKEY>(key), subtree, watch->changed.Get()) == ERROR_SUCCESS;
    return watch->armed;
}

void Win32ClientSignals::StopWatching() {
    m_watches.clear();
}

ClientSignals::Wake Win32ClientSignals::Wait(uint32_t timeoutMs) {
    std::vector<HANDLE> handles = {m_hExit};
    if (m_hWake) {
        handles.push_back(m_hWake.Get());
    }
    std::vector<Watch*> armed;
    for (Watch& watch : m_watches) {
        if (watch.armed) {
            handles.push_back(watch.changed.Get());
            armed.push_back(&watch);
        }
    }
    const DWORD woke = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(),
                                              FALSE, timeoutMs);
    // When several events are signalled the lowest index is returned, so exit, placed first, wins
    // over a change.
    if (woke == WAIT_OBJECT_0) {
        return Wake::exit;
    }
    if (woke == WAIT_TIMEOUT) {
        return Wake::timeout;
    }
    // With a wake-up event the watches start at index 2, without it at 1. If woke is 3 with it,
    // armed[1] fired; armed lists just the watches waited on, in the order of their handles.
    const DWORD watches = WAIT_OBJECT_0 + (m_hWake ? 2 : 1);
    if (woke >= watches && woke < watches + armed.size()) {
        armed[woke - watches]->armed = false;
        return Wake::change;
    }
    if (m_hWake && woke == WAIT_OBJECT_0 + 1) {
        return Wake::change;
    }
    Sleep(timeoutMs);  // a failed wait must not turn the loop into a spin
    return Wake::timeout;
}

void Win32ClientSignals::WakeUp() {
    if (m_hWake) {
        SetEvent(m_hWake.Get());
    }
}

bool Win32ClientSignals::SignalViewer() {
    const UniqueKernelHandle refresh(OpenEventA(EVENT_MODIFY_STATE, FALSE, camera::kRefreshEvent));
    return refresh && SetEvent(refresh.Get()) != FALSE;
}
