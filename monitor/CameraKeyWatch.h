#pragma once

// A change notification on the camera key: the driver's write of a new
// status signals an event, so that the monitor answers at once instead of
// at its next poll. Armed again after each time it fires; when it can't be
// armed (the key isn't there yet, the right is missing) the monitor polls
// as before, and the watch is tried again at each poll.

#include "MonitorHandles.h"
#include "program/LoggedCondition.h"
#include "program/MessageLog.h"

class CameraKeyWatch {
public:
    // A null `event` watches nothing.
    CameraKeyWatch(RegistryApi& registry, MessageLog& log, OsHandle event);

    // Asks for the next change when that isn't asked yet, opening the key
    // when needed; true when a change will signal the event.
    bool Arm();
    // The event was signalled: the notification is spent.
    void Fired() { m_bArmed = false; }
    bool Armed() const { return m_bArmed; }

private:
    void Refused(const char* what, long error);

    RegistryApi& m_registry;
    OsHandle m_hEvent;
    UniqueRegistryKey m_key;
    bool m_bArmed = false;
    LoggedCondition m_unwatched;
};
