#pragma once

// What the auto-save client waits on and signals, behind a seam: the real
// one is Win32ClientSignals, tests substitute a fake.

#include <cstdint>

#include "monitor/MonitorPlatform.h"

class ClientSignals {
public:
    enum class Wake { exit, change, timeout };

    virtual ~ClientSignals() = default;
    // Asks to be woken when a value of the key changes; false when the
    // platform can't, and the timed poll then serves alone.
    virtual bool WatchKey(OsHandle key) = 0;
    // Waits for the exit request, a change of the watched key, or the time.
    virtual Wake Wait(uint32_t timeoutMs) = 0;
    // Signals the viewer's refresh event; false when no viewer runs.
    virtual bool SignalViewer() = 0;
};
