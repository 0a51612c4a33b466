/* kelvaro_client.h: the names and numbers a custom snapshot client of the
 * Kelvaro viewer uses, for C (C99), C++ and any language that reads C
 * headers; each is defined here alone (kelvaro_raw.h includes this file).
 * docs/client-protocol.md says who writes what, and when; this header
 * follows its version, KELVARO_CLIENT_PROTOCOL_VERSION_MAJOR and _MINOR.
 *
 * Every key is under HKEY_LOCAL_MACHINE, in the native registry view: a
 * 32-bit client on 64-bit Windows opens it with KEY_WOW64_64KEY. The event
 * and mutex names are per session (no "Global\" prefix). */
#ifndef KELVARO_CLIENT_H
#define KELVARO_CLIENT_H

#include <stdint.h>

/* The version of docs/client-protocol.md that this header follows. A minor
 * version only adds names and values; nothing here changes meaning. */
#define KELVARO_CLIENT_PROTOCOL_VERSION_MAJOR 1
#define KELVARO_CLIENT_PROTOCOL_VERSION_MINOR 1

/* The camera driver's key and the values a client reads there. */
#define KELVARO_CAMERA_KEY "SOFTWARE\\Quelbrin\\ORBEX\\VXRA862"
#define KELVARO_SNAPSHOT_STATUS_VALUE "SnapShotStatus" /* REG_DWORD */
#define KELVARO_USB_CONNECT_VALUE "USB_ConnectOk"      /* REG_DWORD */
#define KELVARO_DRIVER_DESC_VALUE "DriverDesc"         /* REG_SZ */

/* The camera's USB_ConnectOk. */
#define KELVARO_USB_CONNECTED 55
#define KELVARO_USB_DISCONNECTED 0

/* The camera's SnapShotStatus. */
#define KELVARO_STATUS_CLEARED 0      /* no camera, or nothing pending */
#define KELVARO_STATUS_HANDED_ON 2    /* the viewer has answered */
#define KELVARO_STATUS_NEW_SNAPSHOT 3 /* the driver wrote a new raw file */

/* The client key: this prefix and the camera's DriverDesc. The viewer makes
 * it; a client opens it, never creates it. Its whole name, the prefix
 * included, fits in KELVARO_CLIENT_KEY_NAME_BYTES with its terminating 0. */
#define KELVARO_CLIENT_KEY_PREFIX "SOFTWARE\\Quelbrin\\"
#define KELVARO_CLIENT_KEY_NAME_BYTES 260
#define KELVARO_CUSTOM_CLIENT_VALUE "SnapshotCustomClient" /* REG_DWORD */
#define KELVARO_CLIENT_REGISTERED 1                        /* a client takes the snapshots */
#define KELVARO_CLIENT_NOT_REGISTERED 0                    /* the viewer shows them */
#define KELVARO_CLIENT_STATUS_VALUE "SnapshotStatus"       /* REG_DWORD */
#define KELVARO_CLIENT_SNAPSHOT_READY 1                    /* the viewer handed a snapshot on */
#define KELVARO_CLIENT_SNAPSHOT_TAKEN 0 /* the client's answer, once it has read the file */

/* The raw snapshot file the driver writes. */
#define KELVARO_RAW_SNAPSHOT_PATH "C:\\VXRA862.RAW"

/* The viewer's named objects. Any process of the session may signal the
 * events: refresh shows the raw file's snapshot, hide hides the window,
 * exit ends the viewer. The mutex tells that a viewer runs. */
#define KELVARO_VIEWER_MUTEX "Mutex-SnapshotRefreshEventA862"
#define KELVARO_VIEWER_REFRESH_EVENT "SnapshotRefreshEventA862"   /* manual-reset */
#define KELVARO_VIEWER_HIDE_EVENT "Hide-SnapshotRefreshEventA862" /* auto-reset */
#define KELVARO_VIEWER_EXIT_EVENT "Exit-SnapshotRefreshEventA862" /* auto-reset */

/* The auto-saver ("Keep every snapshot"): its mutex tells that it runs in
 * the session, and then it holds the one registration. */
#define KELVARO_AUTOSAVE_MUTEX "Mutex-KelvaroAutosave"

/* The raw file's header, little-endian, packed: a header of headerSize
 * bytes (this field included) comes first, then the payload. */
#define KELVARO_RAW_FORMAT_RGB24 0
#define KELVARO_RAW_FORMAT_I420 1
#define KELVARO_RAW_HEADER_BYTES 24

#pragma pack(push, 1)
typedef struct kelvaro_raw_header {
    uint16_t header_size;
    uint8_t format; /* KELVARO_RAW_FORMAT_... */
    uint8_t reserved;
    int32_t width; /* the payload's picture */
    int32_t height;
    uint32_t data_size;   /* payload bytes */
    int32_t output_width; /* shown size, for a 640 x 480 payload only */
    int32_t output_height;
} kelvaro_raw_header;
#pragma pack(pop)

/* Fails to compile where the layout is not the file's 24 bytes. */
typedef char
    kelvaro_raw_header_is_24_bytes[sizeof(kelvaro_raw_header) == KELVARO_RAW_HEADER_BYTES ? 1 : -1];

#endif
