#pragma once

// Every name and constant shared with the outside: the camera driver, an
// optional custom snapshot client, processes that signal the named events,
// and the Windows still image service. None of them is configurable. All
// registry names lie under HKEY_LOCAL_MACHINE; values are REG_DWORD unless
// marked as text.

#include <cstdint>

namespace camera {

// Camera key, written by the driver; never created by the viewer.
constexpr char kCameraKey[] = "SOFTWARE\\Quelbrin\\ORBEX\\VXRA862";
// 3: a new snapshot is in the raw file; 0 or missing: hide the viewer and
// clear the client's values; anything else: no action. The viewer answers 3
// with 2.
constexpr char kSnapShotStatus[] = "SnapShotStatus";
// 0 read right after 55: restart the still image service.
constexpr char kUsbConnectOk[] = "USB_ConnectOk";
// Text: names the client key.
constexpr char kDriverDesc[] = "DriverDesc";

// Client key: this prefix followed by the DriverDesc text.
constexpr char kClientKeyPrefix[] = "SOFTWARE\\Quelbrin\\";
// Nonzero: a custom client takes the snapshots.
constexpr char kSnapshotCustomClient[] = "SnapshotCustomClient";
// 1: a snapshot is ready for the client; 0: cleared with the registration.
constexpr char kSnapshotStatus[] = "SnapshotStatus";
// The client key name's buffer, the terminating NUL included.
constexpr int kClientKeyNameBytes = 260;
// The group granted read and write access to a client key created on NT:
// BUILTIN\\Users by its well-known SID, which no translation renames.
constexpr char kClientKeyTrustee[] = "S-1-5-32-545";

// The rights each use of a key asks for, and no more (Win32 KEY_* values).
// The installer grants Users the handshake's rights on the camera key and
// the right to create subkeys of the client keys' parent.
constexpr uint32_t kKeyQueryValue = 0x0001;
constexpr uint32_t kKeySetValue = 0x0002;
constexpr uint32_t kKeyCreateSubKey = 0x0004;
constexpr uint32_t kKeyNotify = 0x0010;
// Reading DriverDesc and USB_ConnectOk.
constexpr uint32_t kCameraReadAccess = kKeyQueryValue;
// Reading SnapShotStatus, answering it, and waiting for its changes.
constexpr uint32_t kCameraHandshakeAccess = kKeyQueryValue | kKeySetValue | kKeyNotify;
// Waiting for the driver's writes to the camera key.
constexpr uint32_t kCameraWatchAccess = kKeyQueryValue | kKeyNotify;
// Reading and writing the client's registration and status.
constexpr uint32_t kClientKeyAccess = kKeyQueryValue | kKeySetValue;
// The parent of every client key, where they are created.
constexpr char kClientKeyParent[] = "SOFTWARE\\Quelbrin";

// Named kernel objects.
constexpr char kInstanceMutex[] = "Mutex-SnapshotRefreshEventA862";
constexpr char kExitEvent[] = "Exit-SnapshotRefreshEventA862";  // auto-reset
constexpr char kRefreshEvent[] = "SnapshotRefreshEventA862";    // manual-reset
constexpr char kHideEvent[] = "Hide-SnapshotRefreshEventA862";  // auto-reset

// The raw snapshot file the driver writes.
constexpr char kRawSnapshotPath[] = "C:\\VXRA862.RAW";

// The still image service restarted after a reconnect.
constexpr char kStillImageService[] = "stisvc";

// Camera SnapShotStatus values.
constexpr uint32_t kStatusCleared = 0;
constexpr uint32_t kStatusHandedOn = 2;
constexpr uint32_t kStatusNewSnapshot = 3;
// Client SnapshotStatus value for a snapshot ready for the client.
constexpr uint32_t kClientSnapshotReady = 1;

// USB_ConnectOk readings.
constexpr int32_t kConnectedState = 55;
constexpr int32_t kDisconnectedState = 0;
constexpr int32_t kUnreadableConnectState = 100;

}  // namespace camera
