/*
 * Points standard output and error at the parent process's console, unless standard error already
 * has a handle of a known type.
 */
#include "Console.h"

#include <windows.h>

#include <cstdio>

void ConnectToConsole() {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error != nullptr && error != INVALID_HANDLE_VALUE &&
        GetFileType(error) != FILE_TYPE_UNKNOWN) {
        return;
    }
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
}
