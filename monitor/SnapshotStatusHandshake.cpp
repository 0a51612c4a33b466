// The snapshot handshake with the camera driver. The driver writes 3 to its
// SnapShotStatus when a new snapshot is in the raw file; the next poll hands
// it to the viewer (refresh event) or to a registered custom client (client
// SnapshotStatus 1) and answers 2. Status 0 or missing hides the viewer and
// clears the client's values. Every other status is left alone.
#include <cstdio>

#include "CameraDriverInterface.h"
#include "MonitorHandles.h"
#include "RegistryReads.h"
#include "SnapshotMonitor.h"

namespace {

// Read and write for the group of all users, inherited by subkeys.
AccessGrant UsersReadWriteGrant() {
    AccessGrant grant = {};
    grant.permissions = win32::kKeyReadWrite;
    grant.mode = win32::kGrantAccess;
    grant.inheritance = win32::kSubContainersAndObjectsInherit;
    grant.multipleTrusteeOperation = win32::kNoMultipleTrustee;
    grant.trusteeForm = win32::kTrusteeIsName;
    grant.trusteeType = win32::kTrusteeIsWellKnownGroup;
    grant.trusteeName = camera::kClientKeyTrustee;
    return grant;
}

}  // namespace

void CSnapshotMonitor::PrintError(const char* call) {
    char line[96];
    std::snprintf(line, sizeof line, "%s Error %u\n", call,
                  static_cast<unsigned>(m_platform.system.LastError()));
    m_platform.system.Print(line);
}

void CSnapshotMonitor::PollSnapshotStatus() {
    RegistryApi& registry = m_platform.registry;
    const PlatformVersion version = m_platform.system.GetVersion();
    OsHandle clientKey = nullptr;
    if (m_pszDriverDesc) {
        char name[camera::kClientKeyNameBytes] = {};
        if (MakeClientKeyName(m_pszDriverDesc.get(), name)) {
            if (version.platformId == win32::kPlatformNt) {
                bool abandonPoll = false;
                clientKey = OpenClientKey(name, abandonPoll);
                if (abandonPoll) {
                    return;
                }
            } else {
                clientKey = registry.CreateKey(name);
            }
        }
    }
    const UniqueRegistryKey client = OwnKey(registry, clientKey);
    const UniqueRegistryKey cameraKey = OwnKey(registry, registry.OpenKeyEx(camera::kCameraKey));
    if (cameraKey) {
        HandleSnapshotStatus(cameraKey.Get(), client.Get());
    }
}

OsHandle CSnapshotMonitor::OpenClientKey(const char* name, bool& abandonPoll) {
    const OsHandle key = m_platform.registry.OpenKeyEx(name);
    return key != nullptr ? key : CreateSecuredClientKey(name, abandonPoll);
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
    if (acl.GetKeyDacl(software, softwareDescriptor.Put(), dacl) != 0) {
        PrintError("GetSecurityInfo");
        return nullptr;
    }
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
    if (!acl.SetSecurityDescriptorDacl(newDescriptor.Get(), true, newAcl.Get(), false)) {
        PrintError("SetSecurityDescriptorDacl");
        return nullptr;
    }
    return registry.CreateKeyEx(name, newDescriptor.Get());
}

void CSnapshotMonitor::HandleSnapshotStatus(OsHandle cameraKey, OsHandle clientKey) {
    RegistryApi& registry = m_platform.registry;
    const uint32_t status = ReadDword(registry, cameraKey, camera::kSnapShotStatus, 0);
    if (status == camera::kStatusNewSnapshot) {
        if (clientKey != nullptr &&
            ReadDword(registry, clientKey, camera::kSnapshotCustomClient, 0) != 0) {
            registry.SetDword(clientKey, camera::kSnapshotStatus, camera::kClientSnapshotReady);
        } else {
            m_platform.events.Set(m_hRefreshEvent);
        }
        registry.SetDword(cameraKey, camera::kSnapShotStatus, camera::kStatusHandedOn);
    } else if (status == camera::kStatusCleared) {
        m_platform.events.Set(m_hHideEvent);
        if (clientKey != nullptr) {
            registry.SetDword(clientKey, camera::kSnapshotCustomClient, 0);
            registry.SetDword(clientKey, camera::kSnapshotStatus, 0);
        }
    }
}
