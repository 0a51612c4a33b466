/*
 * Keeps one registry handle and one outstanding change request on the camera key. Arm opens the
 * key if needed and then places the request; a failure at either step goes through Refused, which
 * words the error code for the log condition that a later success ends.
 */
#include "CameraKeyWatch.h"

#include <string>

#include "CameraDriverInterface.h"
#include "base/SystemErrorText.h"

CameraKeyWatch::CameraKeyWatch(RegistryApi& registry, MessageLog& log, OsHandle event)
    : m_registry(registry), m_hEvent(event), m_key(OwnKey(registry, nullptr)), m_unwatched(log) {}

// With a null event this returns false before touching the registry. While a request is
// outstanding it returns true without placing a second one, until Fired clears the flag.
bool CameraKeyWatch::Arm() {
    if (m_hEvent == nullptr || m_bArmed) {
        return m_bArmed;
    }
    // The handle outlives a fired notification, so arming again normally goes straight to the
    // request.
    if (!m_key) {
        OsHandle opened = nullptr;
        const long result =
            m_registry.OpenKeyEx(camera::kCameraKey, camera::kCameraWatchAccess, opened);
        m_key = OwnKey(m_registry, opened);
        // The handle decides whether the open worked; the result code only supplies the reason.
        if (!m_key) {
            Refused("open", result);
            return false;
        }
    }
    const long result = m_registry.NotifyValueChange(m_key.Get(), m_hEvent);
    if (result != win32::kErrorSuccess) {
        // A deleted key (a driver reinstall) is opened anew at the next try.
        m_key.Reset();
        Refused("watch", result);
        return false;
    }
    m_bArmed = true;
    m_unwatched.Ends(
        "watching the camera key again: snapshots are answered as soon as the driver announces "
        "them");
    return true;
}

// The verb in what completes the sentence: "watch" gives "cannot watch the camera key".
void CameraKeyWatch::Refused(const char* what, long error) {
    std::string why;
    switch (error) {
        case win32::kErrorFileNotFound:
            why = "the key is missing (no camera plugged in yet, or its driver being installed)";
            break;
        case win32::kErrorAccessDenied:
            why =
                "access denied; an administrator repairs the Kelvaro installation, which "
                "grants the right to watch it";
            break;
        case win32::kErrorKeyDeleted:
            why = "the key was deleted (a driver update?)";
            break;
        default:
            why = SystemErrorInWords(error);
            break;
    }
    m_unwatched.Holds(std::string("cannot ") + what + " the camera key HKLM\\" +
                      camera::kCameraKey + " for changes: " + why +
                      "; snapshots are answered at the 400 ms poll meanwhile, and the watch is "
                      "tried again at each poll");
}
