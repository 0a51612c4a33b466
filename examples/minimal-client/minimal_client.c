/* A minimal custom snapshot client: registers with the Kelvaro viewer,
 * copies each snapshot handed to it into a folder as snapshot-N.raw, and
 * gives the registration back at the end.
 *   minimal_client FOLDER [COUNT]   (ends after COUNT snapshots, default 1)
 * Build, with the kit's include folder (the source tree's include/):
 *   x86_64-w64-mingw32-gcc -I../../include minimal_client.c -o minimal_client.exe
 *   cl /I..\..\include minimal_client.c advapi32.lib   (Visual Studio; not tested here) */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

#include "kelvaro_client.h"

/* The driver and the viewer use the native registry view: a 32-bit client
 * on 64-bit Windows must ask for it (32-bit Windows ignores the flag). */
#define VIEW KEY_WOW64_64KEY

static DWORD ReadDword(HKEY key, const char* name) {
    DWORD value = 0, size = sizeof value;
    if (RegQueryValueExA(key, name, NULL, NULL, (BYTE*)&value, &size) != ERROR_SUCCESS) {
        return 0; /* missing reads 0 */
    }
    return value;
}

static void WriteDword(HKEY key, const char* name, DWORD value) {
    RegSetValueExA(key, name, 0, REG_DWORD, (const BYTE*)&value, sizeof value);
}

static int Fail(const char* what, LONG error) {
    fprintf(stderr, "minimal_client: %s (error %ld)\n", what, (long)error);
    return 1;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: minimal_client FOLDER [COUNT]\n");
        return 2;
    }
    const int count = argc > 2 ? atoi(argv[2]) : 1;
    HKEY camera = NULL, client = NULL;
    LONG error =
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, KELVARO_CAMERA_KEY, 0, KEY_QUERY_VALUE | VIEW, &camera);
    if (error != ERROR_SUCCESS) {
        return Fail("cannot open the camera key", error);
    }
    /* The client key is the prefix and the camera's DriverDesc; the viewer
     * makes it, so it is opened, never created. */
    char path[KELVARO_CLIENT_KEY_NAME_BYTES] = KELVARO_CLIENT_KEY_PREFIX;
    DWORD size = sizeof path - sizeof KELVARO_CLIENT_KEY_PREFIX;
    error = RegQueryValueExA(camera, KELVARO_DRIVER_DESC_VALUE, NULL, NULL,
                             (BYTE*)path + sizeof KELVARO_CLIENT_KEY_PREFIX - 1, &size);
    if (error == ERROR_SUCCESS) {
        error = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0,
                              KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_NOTIFY | VIEW, &client);
    }
    if (error != ERROR_SUCCESS) {
        return Fail("cannot open the client key", error);
    }
    HANDLE changed = CreateEventA(NULL, FALSE, FALSE, NULL);
    int saved = 0;
    while (saved < count) {
        /* Armed before the reads, so that a change after them still wakes us. */
        RegNotifyChangeKeyValue(client, FALSE, REG_NOTIFY_CHANGE_LAST_SET, changed, TRUE);
        /* Registered only while the camera is there; the viewer clears the
         * registration when it is gone. */
        if (ReadDword(camera, KELVARO_SNAPSHOT_STATUS_VALUE) != KELVARO_STATUS_CLEARED &&
            ReadDword(client, KELVARO_CUSTOM_CLIENT_VALUE) == 0) {
            WriteDword(client, KELVARO_CUSTOM_CLIENT_VALUE, 1);
        }
        if (ReadDword(client, KELVARO_CLIENT_STATUS_VALUE) == KELVARO_CLIENT_SNAPSHOT_READY) {
            /* Read at once: the driver may write the next snapshot as soon as
             * the viewer has answered. Then answer 0. */
            char target[MAX_PATH];
            snprintf(target, sizeof target, "%s\\snapshot-%d.raw", argv[1], ++saved);
            if (!CopyFileA(KELVARO_RAW_SNAPSHOT_PATH, target, FALSE)) {
                fprintf(stderr, "minimal_client: cannot copy to %s (error %lu)\n", target,
                        GetLastError());
            }
            WriteDword(client, KELVARO_CLIENT_STATUS_VALUE, 0);
            printf("minimal_client: %s\n", target);
            continue;
        }
        WaitForSingleObject(changed, 1000); /* the timed poll as fallback */
    }
    WriteDword(client, KELVARO_CUSTOM_CLIENT_VALUE, 0);
    CloseHandle(changed);
    RegCloseKey(client);
    RegCloseKey(camera);
    return 0;
}
