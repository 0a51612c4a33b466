#pragma once

#include "ClientSignals.h"
#include "base/Win32Handles.h"

// The client's signals on Win32: its named exit event, a change event armed
// with RegNotifyChangeKeyValue, and the viewer's refresh event.
class Win32ClientSignals : public ClientSignals {
public:
    // exitEvent stays the caller's.
    explicit Win32ClientSignals(HANDLE exitEvent);

    bool WatchKey(OsHandle key) override;
    Wake Wait(uint32_t timeoutMs) override;
    bool SignalViewer() override;

private:
    HANDLE m_hExit;
    UniqueKernelHandle m_hChange;
    // A notification stays registered until it fires (or its key closes):
    // armed again only then, so that requests never pile up.
    OsHandle m_watchedKey = nullptr;
};
