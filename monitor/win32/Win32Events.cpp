/*
 * Passes event calls straight to Win32; when several handles are signalled, WaitAny reports the
 * lowest index.
 */
#include <windows.h>

#include "Win32Platform.h"

void Win32Events::Set(OsHandle event) {
    SetEvent(event);
}

void Win32Events::Reset(OsHandle event) {
    ResetEvent(event);
}

uint32_t Win32Events::WaitAny(const OsHandle* handles, uint32_t count, uint32_t timeoutMs) {
    return WaitForMultipleObjects(count, handles, FALSE, timeoutMs);
}
