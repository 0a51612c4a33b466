/*
 * Reads the clock once, so the fields belong to one moment.
 */
#include "LocalClock.h"

#include <windows.h>

LocalTime LocalTimeNow() {
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}
