// The snapshot handshake with the camera driver. The driver writes 3 to its
// SnapShotStatus when a new snapshot is in the raw file; the next poll hands
// it to the viewer (refresh event) or to a registered custom client (client
// SnapshotStatus 1) and answers 2. Status 0 or missing hides the viewer and
// clears the client's values. Every other status is left alone.
//
// Only the viewer of the session at the physical console answers; in any
// other session the monitor stays passive and touches nothing.
#include <cstdio>

#include "CameraDriverInterface.h"
#include "MonitorHandles.h"
#include "RegistryReads.h"
#include "SnapshotMonitor.h"
#include "base/SystemErrorText.h"

namespace {

// Read and write for the group of all users, inherited by subkeys.
AccessGrant UsersReadWriteGrant() {
    AccessGrant grant = {};
    grant.permissions = win32::kKeyReadWrite;
    grant.mode = win32::kGrantAccess;
    grant.inheritance = win32::kSubContainersAndObjectsInherit;
    grant.multipleTrusteeOperation = win32::kNoMultipleTrustee;
    // The SID travels as text here; MergeIntoAcl turns it into the binary form that this trustee
    // form calls for.
    grant.trusteeForm = win32::kTrusteeIsSid;
    grant.trusteeType = win32::kTrusteeIsWellKnownGroup;
    grant.trusteeSid = camera::kClientKeyTrustee;
    return grant;
}

// For messages only: the opens pass camera::kCameraKey without the root's name.
const std::string kCameraKeyPath = std::string("HKLM\\") + camera::kCameraKey;
const char kRepairHint[] =
    "an administrator repairs the Kelvaro installation (Add/Remove Programs, Repair)";

}  // namespace

void CSnapshotMonitor::PrintError(const char* call) {
    char line[96];
    const unsigned error = static_cast<unsigned>(m_platform.system.LastError());
    std::snprintf(line, sizeof line, "%s Error %u\n", call, error);
    m_platform.system.Print(line);
    m_clientKeyUnusable.Holds(std::string("cannot prepare the client key's access list: ") + call +
                              " failed: " + SystemErrorInWords(static_cast<long>(error)) +
                              "; the viewer shows every snapshot itself");
}

// Asked anew at each poll, so that answering stops and resumes as the console moves between
// sessions, without a restart.
bool CSnapshotMonitor::AnswersInThisSession() {
    if (m_platform.system.IsActiveConsoleSession()) {
        m_passiveSession.Ends(
            "this session is at the console again: answering the camera's snapshots");
        return true;
    }
    m_passiveSession.Holds(
        "this session is not the one at the console: its viewer only watches, and the "
        "viewer of the session at the console answers the camera");
    return false;
}

bool CSnapshotMonitor::DriverDescNamesOneKey(const char* driverDesc) {
    // The leading colons pick the shared check in RegistryReads; without them the method would
    // call itself without end.
    if (::DriverDescNamesOneKey(driverDesc)) {
        return true;
    }
    m_unusableDriverDesc.Holds("DriverDesc \"" + PrintableText(driverDesc) +
                               "\" contains a backslash: no client key is made or used, and "
                               "the viewer shows every snapshot itself");
    return false;
}

// Finds the client key first and the camera key second, then lets HandleSnapshotStatus act on
// both. The client key is optional, and without it snapshots go to the viewer. The camera key is
// required, and without it the poll ends with nothing signalled or answered. The status stays in
// the registry, so a poll that ends early loses nothing: a 3 left there is found again by the next
// poll.
void CSnapshotMonitor::PollSnapshotStatus() {
    if (!AnswersInThisSession()) {
        return;
    }
    if (!m_pszDriverDesc) {
        ReadDriverDesc();
    }
    RegistryApi& registry = m_platform.registry;
    const PlatformVersion version = m_platform.system.GetVersion();
    OsHandle clientKey = nullptr;
    // A missing description, one with a backslash or one too long for the name buffer leaves
    // clientKey null, which sends the snapshot to the viewer.
    if (m_pszDriverDesc && DriverDescNamesOneKey(m_pszDriverDesc.get())) {
        char name[camera::kClientKeyNameBytes] = {};
        if (MakeClientKeyName(m_pszDriverDesc.get(), name)) {
            // Access lists exist only on the NT platform; elsewhere the key is created plainly,
            // without a security descriptor.
            if (version.platformId == win32::kPlatformNt) {
                bool abandonPoll = false;
                clientKey = OpenClientKey(name, abandonPoll);
                // Leaves before the camera key is opened, so the driver's status is neither acted
                // on nor answered in this round. A null client key without this flag is different:
                // the poll goes on and the viewer gets the snapshot.
                if (abandonPoll) {
                    return;
                }
            } else {
                clientKey = registry.CreateKey(name);
            }
        }
    }
    // Owned from here on, so that each later way out closes it. Being declared first, it is closed
    // after the camera key.
    const UniqueRegistryKey client = OwnKey(registry, clientKey);
    const UniqueRegistryKey cameraKey = OwnKey(registry, OpenCameraKeyForHandshake());
    if (cameraKey) {
        HandleSnapshotStatus(cameraKey.Get(), client.Get());
    }
}

OsHandle CSnapshotMonitor::OpenCameraKeyForHandshake() {
    OsHandle key = nullptr;
    const long result =
        m_platform.registry.OpenKeyEx(camera::kCameraKey, camera::kCameraHandshakeAccess, key);
    if (result == win32::kErrorSuccess) {
        m_cameraKeyUnusable.Ends("the camera key " + kCameraKeyPath +
                                 " can be read and answered again");
    } else if (result == win32::kErrorAccessDenied) {
        m_cameraKeyUnusable.Holds(
            "Windows refused to open the camera key " + kCameraKeyPath +
            " for reading and answering (system error 5, access denied): no snapshot is answered "
            "or shown. Users need query, set and notify rights there, which the installer "
            "grants: " +
            kRepairHint);
    } else if (result == win32::kErrorFileNotFound) {
        m_cameraKeyUnusable.Holds("waiting for the camera driver: there is no key " +
                                  kCameraKeyPath + " yet");
    } else {
        m_cameraKeyUnusable.Holds("cannot open the camera key " + kCameraKeyPath + ": " +
                                  SystemErrorInWords(result));
    }
    return key;
}

// Any failed open takes the creation path, which opens a key that exists.
OsHandle CSnapshotMonitor::OpenClientKey(const char* name, bool& abandonPoll) {
    // The plain open comes first, so that the access list is built only when the key can't be
    // opened as it is.
    OsHandle key = nullptr;
    if (m_platform.registry.OpenKeyEx(name, camera::kClientKeyAccess, key) ==
        win32::kErrorSuccess) {
        m_clientKeyUnusable.Ends(std::string("the client key HKLM\\") + name +
                                 " can be used again");
        return key;
    }
    // The creation path is the only one that can set abandonPoll.
    return CreateSecuredClientKey(name, abandonPoll);
}

void CSnapshotMonitor::ReportClientKeyCreation(const char* name, long result) {
    const std::string path = std::string("HKLM\\") + name;
    if (result == win32::kErrorSuccess) {
        m_clientKeyUnusable.Ends("the client key " + path + " can be used again");
    } else if (result == win32::kErrorAccessDenied) {
        m_clientKeyUnusable.Holds(
            "Windows refused to create or open the client key " + path +
            " (system error 5, access denied): the viewer shows every snapshot itself, and no "
            "custom client gets one. Users need the right to create subkeys of HKLM\\" +
            camera::kClientKeyParent + ", which the installer grants: " + kRepairHint);
    } else {
        m_clientKeyUnusable.Holds("cannot create or open the client key " + path + ": " +
                                  SystemErrorInWords(result) +
                                  "; the viewer shows every snapshot itself");
    }
}

// Creates the client key with an access list that adds read and write for
// all users to the DACL of HKLM\SOFTWARE, so that a custom client running as
// an ordinary user can register itself.
OsHandle CSnapshotMonitor::CreateSecuredClientKey(const char* name, bool& abandonPoll) {
    RegistryApi& registry = m_platform.registry;
    AccessControlApi& acl = m_platform.accessControl;
    OsHandle software = nullptr;
    if (registry.OpenKey("SOFTWARE", software) != 0) {
        PrintError("RegOpenKey");
        // The only failure here that gives up the whole poll. The later ones return null and leave
        // the flag as it was, so the snapshot still reaches the viewer.
        abandonPoll = true;
        return nullptr;
    }
    // Declared so that they are released in this order: the new ACL, the new
    // descriptor, the descriptor of "SOFTWARE", then its key.
    const UniqueRegistryKey softwareKey = OwnKey(registry, software);
    UniqueLocalMemory softwareDescriptor = OwnLocalMemory(acl);
    UniqueLocalMemory newDescriptor = OwnLocalMemory(acl);
    UniqueLocalMemory newAcl = OwnLocalMemory(acl);
    void* dacl = nullptr;
    // The DACL points into the descriptor's memory, so softwareDescriptor must stay alive until
    // the merge below has read it.
    if (acl.GetKeyDacl(software, softwareDescriptor.Put(), dacl) != 0) {
        PrintError("GetSecurityInfo");
        return nullptr;
    }
    // The merge builds a separate list and leaves that of SOFTWARE unchanged; only the new key
    // gets the added grant.
    if (acl.MergeIntoAcl(UsersReadWriteGrant(), dacl, newAcl.Put()) != 0) {
        PrintError("SetEntriesInAcl");
        return nullptr;
    }
    newDescriptor.Reset(acl.LocalAllocZeroed(acl.DescriptorMinLength()));
    if (!newDescriptor) {
        PrintError("LocalAlloc");
        return nullptr;
    }
    if (!acl.InitializeSecurityDescriptor(newDescriptor.Get(),
                                          win32::kSecurityDescriptorRevision)) {
        PrintError("InitializeSecurityDescriptor");
        return nullptr;
    }
    // The descriptor keeps a pointer to the list, not a copy, so newAcl must live until
    // CreateKeyEx returns. The last argument marks the list as set explicitly, not by default.
    if (!acl.SetSecurityDescriptorDacl(newDescriptor.Get(), true, newAcl.Get(), false)) {
        PrintError("SetSecurityDescriptorDacl");
        return nullptr;
    }
    OsHandle key = nullptr;
    // The descriptor takes effect only when the key is created now; a key that already exists is
    // opened with the access list it has.
    const long result =
        registry.CreateKeyEx(name, camera::kClientKeyAccess, newDescriptor.Get(), key);
    ReportClientKeyCreation(name, result);
    return key;
}

// Acts on a single reading of the driver's status. For example, with status 3 and a
// SnapshotCustomClient of 1, the client's SnapshotStatus becomes 1 and the driver's becomes 2; the
// next poll reads 2 and does nothing. With no client key or a SnapshotCustomClient of 0, the
// refresh event is set instead, and the driver still gets its 2.
void CSnapshotMonitor::HandleSnapshotStatus(OsHandle cameraKey, OsHandle clientKey) {
    RegistryApi& registry = m_platform.registry;
    // The preset 0 makes a missing value, and any failed read, count as cleared.
    const uint32_t status = ReadDword(registry, cameraKey, camera::kSnapShotStatus, 0);
    if (status == camera::kStatusNewSnapshot) {
        if (clientKey != nullptr &&
            ReadDword(registry, clientKey, camera::kSnapshotCustomClient, 0) != 0) {
            registry.SetDword(clientKey, camera::kSnapshotStatus, camera::kClientSnapshotReady);
        } else {
            m_platform.events.Set(m_hRefreshEvent);
        }
        // Written last, so that the driver reads 2 only after the snapshot was passed on. It
        // doesn't mean that the snapshot has been shown: the refresh event is handled later by the
        // monitor loop.
        registry.SetDword(cameraKey, camera::kSnapShotStatus, camera::kStatusHandedOn);
    } else if (status == camera::kStatusCleared) {
        // Nothing is written back to the driver, so while the status stays 0 each poll sets the
        // event and clears the client's values again. A custom client has to register anew after
        // that.
        m_platform.events.Set(m_hHideEvent);
        if (clientKey != nullptr) {
            registry.SetDword(clientKey, camera::kSnapshotCustomClient, 0);
            registry.SetDword(clientKey, camera::kSnapshotStatus, 0);
        }
    }
}
