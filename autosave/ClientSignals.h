#pragma once

// What the auto-save client waits on and signals, behind a seam: the real
// one is Win32ClientSignals, tests substitute a fake.

#include <cstdint>

#include "monitor/MonitorPlatform.h"

class ClientSignals {
public:
    enum class Wake { exit, change, timeout };

    virtual ~ClientSignals() = default;
    // Asks to be woken when a value of the key changes, or the key goes;
    // with `subtree`, also when a key below it comes, goes or changes. A
    // key stays watched until the wait its change ends; asked again while
    // it is, nothing more is asked of the platform. False when the platform
    // can't watch it: the caller's timed poll then serves alone.
    virtual bool WatchKey(OsHandle key, bool subtree = false) = 0;
    // Forgets every key watched, before they close.
    virtual void StopWatching() = 0;
    // Waits for the exit request, a change of a watched key, a wake-up, or
    // the time.
    virtual Wake Wait(uint32_t timeoutMs) = 0;
    // Ends the wait from any thread (a save ended, the session changed); a
    // wake-up while no one waits ends the next wait at once.
    virtual void WakeUp() = 0;
    // Signals the viewer's refresh event; false when no viewer runs.
    virtual bool SignalViewer() = 0;
};
