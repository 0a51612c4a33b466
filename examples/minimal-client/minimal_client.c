/* A custom snapshot client of the Kelvaro viewer that keeps every rule of
 * docs/client-protocol.md: it copies each snapshot handed to it into a
 * folder as snapshot-N.raw, and gives the registration back at the end.
 *   minimal_client FOLDER [COUNT]   (ends after COUNT snapshots, default 1,
 *                                    or on Ctrl+C)
 * It registers only while the camera is there, its session is at the
 * console and the auto-saver doesn't run; takes nothing for an unchanged
 * raw file; follows the camera key when a driver update makes it anew and
 * DriverDesc when it changes; and says what it waits for.
 * Build, with the kit's include folder:
 *   x86_64-w64-mingw32-gcc -I../../include minimal_client.c -o minimal_client.exe
 *   cl /I..\..\include minimal_client.c advapi32.lib */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "kelvaro_client.h"

/* The driver and the viewer use the native registry view: a 32-bit client
 * on 64-bit Windows must ask for it (32-bit Windows ignores the flag). */
#define VIEW KEY_WOW64_64KEY
/* The fallback poll: a change notification may be missed (a key made
 * anew, a session switched to the console), never for longer. */
#define POLL_MS 250

typedef struct Client {
    HKEY camera; /* the camera key, NULL while it is gone */
    HKEY client; /* the client key of `desc`, NULL while there is none */
    char desc[KELVARO_CLIENT_KEY_NAME_BYTES];
    int registered;
    int haveLast; /* the raw file taken last: its size and write time */
    LARGE_INTEGER lastSize;
    FILETIME lastWrite;
    const char* folder;
    int saved;
    const char* said; /* what it last said it waits for, said once */
} Client;

static volatile LONG g_stop;

static BOOL WINAPI OnConsoleEvent(DWORD event) {
    (void)event;
    InterlockedExchange(&g_stop, 1);
    return TRUE;
}

static void Say(Client* c, const char* what) {
    if (c->said != what) {
        printf("minimal_client: %s\n", what);
        fflush(stdout);
        c->said = what;
    }
}

/* A missing value reads 0; the result tells a deleted key. */
static LONG ReadDword(HKEY key, const char* name, DWORD* value) {
    DWORD size = sizeof *value;
    LONG error = RegQueryValueExA(key, name, NULL, NULL, (BYTE*)value, &size);
    if (error != ERROR_SUCCESS) {
        *value = 0;
    }
    return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
}

static void WriteDword(HKEY key, const char* name, DWORD value) {
    RegSetValueExA(key, name, 0, REG_DWORD, (const BYTE*)&value, sizeof value);
}

/* The auto-saver holds this mutex while it runs, and then the
 * registration: a second client would fight it. */
static int AutosaverRuns(void) {
    HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, KELVARO_AUTOSAVE_MUTEX);
    if (mutex == NULL) {
        return 0;
    }
    CloseHandle(mutex);
    return 1;
}

static void Register(Client* c, int on) {
    if (c->client == NULL || c->registered == on) {
        return;
    }
    /* A registration the auto-saver took over is its own now: a 0 written
     * here would end it. */
    if (on || !AutosaverRuns()) {
        WriteDword(c->client, KELVARO_CUSTOM_CLIENT_VALUE,
                   on ? KELVARO_CLIENT_REGISTERED : KELVARO_CLIENT_NOT_REGISTERED);
    }
    c->registered = on;
    printf("minimal_client: %s\n", on ? "registered" : "registration given back");
    fflush(stdout);
}

/* Gives the registration back, then lets the keys go. */
static void CloseKeys(Client* c) {
    Register(c, 0);
    if (c->client != NULL) {
        RegCloseKey(c->client);
    }
    if (c->camera != NULL) {
        RegCloseKey(c->camera);
    }
    c->client = c->camera = NULL;
    c->desc[0] = '\0';
}

/* Opens the camera key and the client key that its DriverDesc names,
 * read with the A call as the viewer reads it (a W call names another key
 * where DriverDesc holds what the ANSI code page can't spell). */
static int FollowCamera(Client* c) {
    char desc[sizeof c->desc] = "";
    char path[KELVARO_CLIENT_KEY_NAME_BYTES];
    DWORD size = sizeof desc - 1;
    if (c->camera == NULL &&
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, KELVARO_CAMERA_KEY, 0,
                      KEY_QUERY_VALUE | KEY_NOTIFY | VIEW, &c->camera) != ERROR_SUCCESS) {
        c->camera = NULL;
        Say(c, "waiting for the camera driver's key");
        return 0;
    }
    LONG error =
        RegQueryValueExA(c->camera, KELVARO_DRIVER_DESC_VALUE, NULL, NULL, (BYTE*)desc, &size);
    if (error == ERROR_KEY_DELETED) {
        CloseKeys(c);
        return 0;
    }
    if (error != ERROR_SUCCESS || desc[0] == '\0' || strchr(desc, '\\') != NULL ||
        strlen(KELVARO_CLIENT_KEY_PREFIX) + strlen(desc) >= sizeof path) {
        Register(c, 0);
        Say(c, "waiting for a DriverDesc that names a client key (none, or one with a backslash)");
        return 0;
    }
    if (c->client != NULL && strcmp(desc, c->desc) == 0) {
        return 1;
    }
    /* A new name: the old key's registration goes back first. */
    Register(c, 0);
    if (c->client != NULL) {
        RegCloseKey(c->client);
        c->client = NULL;
    }
    snprintf(path, sizeof path, "%s%s", KELVARO_CLIENT_KEY_PREFIX, desc);
    /* The viewer makes the client key; a client opens it, never creates it. */
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0,
                      KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_NOTIFY | VIEW,
                      &c->client) != ERROR_SUCCESS) {
        c->client = NULL;
        Say(c, "waiting for the viewer to make the client key");
        return 0;
    }
    strcpy(c->desc, desc);
    return 1;
}

static int AtTheConsole(void) {
    DWORD session = 0;
    return ProcessIdToSessionId(GetCurrentProcessId(), &session) &&
           session == WTSGetActiveConsoleSessionId();
}

static int SameAsLast(const Client* c, LARGE_INTEGER size, FILETIME written) {
    return c->haveLast && size.QuadPart == c->lastSize.QuadPart &&
           CompareFileTime(&written, &c->lastWrite) == 0;
}

/* Reads the raw file into memory, denying writers meanwhile (as Kelvaro
 * does); the caller answers as soon as it returns. */
static char* ReadRawFile(Client* c, DWORD* length, int* unchanged) {
    HANDLE file = CreateFileA(KELVARO_RAW_SNAPSHOT_PATH, GENERIC_READ, FILE_SHARE_READ, NULL,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, NULL);
    LARGE_INTEGER size;
    FILETIME written;
    char* bytes = NULL;
    *unchanged = 0;
    if (file == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "minimal_client: cannot open %s (error %lu)\n", KELVARO_RAW_SNAPSHOT_PATH,
                GetLastError());
        return NULL;
    }
    if (GetFileSizeEx(file, &size) && GetFileTime(file, NULL, NULL, &written) &&
        size.QuadPart < 0x7FFFFFFF) {
        *unchanged = SameAsLast(c, size, written);
        bytes = *unchanged ? NULL : malloc(size.QuadPart ? (size_t)size.QuadPart : 1);
        *length = (DWORD)size.QuadPart;
        if (bytes != NULL &&
            !(ReadFile(file, bytes, *length, length, NULL) && *length == (DWORD)size.QuadPart)) {
            free(bytes);
            bytes = NULL;
        }
        if (bytes != NULL) {
            c->haveLast = 1;
            c->lastSize = size;
            c->lastWrite = written;
        }
    }
    CloseHandle(file);
    return bytes;
}

/* A snapshot handed on: read at once, answer 0 at once (the driver may
 * write the next one as soon as the viewer's 2 stands), then save. */
static void Take(Client* c) {
    DWORD length = 0;
    int unchanged = 0;
    char* bytes = ReadRawFile(c, &length, &unchanged);
    char target[MAX_PATH];
    FILE* out;
    WriteDword(c->client, KELVARO_CLIENT_STATUS_VALUE, KELVARO_CLIENT_SNAPSHOT_TAKEN);
    if (unchanged) {
        Say(c, "the raw file is unchanged: no new snapshot, nothing taken");
        return;
    }
    if (bytes == NULL) {
        return;
    }
    snprintf(target, sizeof target, "%s\\snapshot-%d.raw", c->folder, ++c->saved);
    out = fopen(target, "wb");
    if (out == NULL || fwrite(bytes, 1, length, out) != length || fclose(out) != 0) {
        fprintf(stderr, "minimal_client: cannot write %s\n", target);
    } else {
        printf("minimal_client: %s\n", target);
        fflush(stdout);
        c->said = NULL;
    }
    free(bytes);
}

/* One look at the keys: follow the camera, register or give it back as
 * the rules say, and take a snapshot handed on. */
static void Step(Client* c) {
    DWORD status = 0, registered = 0, handed = 0;
    if (!FollowCamera(c)) {
        return;
    }
    if (ReadDword(c->camera, KELVARO_SNAPSHOT_STATUS_VALUE, &status) == ERROR_KEY_DELETED ||
        ReadDword(c->client, KELVARO_CUSTOM_CLIENT_VALUE, &registered) == ERROR_KEY_DELETED) {
        CloseKeys(c); /* a driver update: open both again at the next look */
        return;
    }
    /* The viewer clears the registration while the camera is gone. */
    c->registered = c->registered && registered == KELVARO_CLIENT_REGISTERED;
    if (status == KELVARO_STATUS_CLEARED) {
        c->registered = 0;
        Say(c, "waiting for the camera");
    } else if (!AtTheConsole()) {
        Register(c, 0);
        Say(c, "waiting for this session to be at the console");
    } else if (AutosaverRuns()) {
        Register(c, 0);
        Say(c, "waiting: kelvaro-autosave keeps every snapshot (turn \"Keep every snapshot\" off)");
    } else {
        Register(c, 1);
        Say(c, "waiting for a snapshot");
    }
    if (c->registered &&
        ReadDword(c->client, KELVARO_CLIENT_STATUS_VALUE, &handed) == ERROR_SUCCESS &&
        handed == KELVARO_CLIENT_SNAPSHOT_READY) {
        Take(c);
    }
}

int main(int argc, char** argv) {
    Client c;
    HANDLE changed = CreateEventA(NULL, FALSE, FALSE, NULL);
    const int count = argc > 2 ? atoi(argv[2]) : 1;
    if (argc < 2 || count < 1 || changed == NULL) {
        fprintf(stderr, "usage: minimal_client FOLDER [COUNT]\n");
        return 2;
    }
    memset(&c, 0, sizeof c);
    c.folder = argv[1];
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    while (c.saved < count && !g_stop) {
        /* Armed before the reads, so that a change after them still wakes it. */
        if (c.client != NULL) {
            RegNotifyChangeKeyValue(c.client, FALSE, REG_NOTIFY_CHANGE_LAST_SET, changed, TRUE);
        }
        if (c.camera != NULL) {
            RegNotifyChangeKeyValue(c.camera, FALSE, REG_NOTIFY_CHANGE_LAST_SET, changed, TRUE);
        }
        Step(&c);
        if (c.saved < count) {
            WaitForSingleObject(changed, POLL_MS);
        }
    }
    CloseKeys(&c);
    CloseHandle(changed);
    return 0;
}
