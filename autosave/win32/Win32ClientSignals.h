#pragma once

#include <vector>

#include "ClientSignals.h"
#include "base/win32/Handles.h"

// The client's signals on Win32: its named exit event, a change event for
// each key it watches (RegNotifyChangeKeyValue), a wake-up event, and the
// viewer's refresh event.
class Win32ClientSignals : public ClientSignals {
public:
    // exitEvent stays the caller's.
    explicit Win32ClientSignals(HANDLE exitEvent);

    bool WatchKey(OsHandle key, bool subtree = false) override;
    void StopWatching() override;
    Wake Wait(uint32_t timeoutMs) override;
    void WakeUp() override;
    bool SignalViewer() override;

private:
    struct Watch {
        OsHandle key;
        UniqueKernelHandle changed;
        // A notification stays registered until it fires (or its key
        // closes): armed again only then, so that requests never pile up.
        bool armed;
    };

    HANDLE m_hExit;
    UniqueKernelHandle m_hWake;
    std::vector<Watch> m_watches;
};
