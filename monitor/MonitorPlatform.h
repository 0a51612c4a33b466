#pragma once

// The Win32 operations the snapshot monitor uses, behind small interfaces:
// the real ones live in monitor/win32, tests substitute fakes. Handles are
// opaque pointers; null is "no handle" throughout.

#include <cstddef>
#include <cstdint>
#include <string>

#include "program/MessageLog.h"

using OsHandle = void*;

// The registry under HKEY_LOCAL_MACHINE. Keys are opened with the rights
// their use needs and no more: a standard user holds only those the
// installer grants.
class RegistryApi {
public:
    virtual ~RegistryApi() = default;
    // RegOpenKeyExA(HKLM, path, 0, access): the error code, the key when it
    // is 0.
    virtual long OpenKeyEx(const char* path, uint32_t access, OsHandle& key) = 0;
    // RegOpenKeyA(HKLM, path): the error code, the key when it is 0.
    virtual long OpenKey(const char* path, OsHandle& key) = 0;
    // RegCreateKeyA(HKLM, path); null when it fails.
    virtual OsHandle CreateKey(const char* path) = 0;
    // RegCreateKeyExA(HKLM, path, 0, no class, REG_OPTION_NON_VOLATILE,
    // access, attributes with `descriptor`, not inherited): the error code,
    // the key when it is 0.
    virtual long CreateKeyEx(const char* path, uint32_t access, void* descriptor,
                             OsHandle& key) = 0;
    // RegQueryValueExA into `size` bytes at `data` (null: size only). Returns
    // the error code; `size` becomes the value's length.
    virtual long QueryValue(OsHandle key, const char* name, void* data, uint32_t& size) = 0;
    // RegNotifyChangeKeyValue(key, no subtree, REG_NOTIFY_CHANGE_LAST_SET,
    // event, asynchronous): `event` is signalled once at the next change of
    // a value of the key (or its deletion). The error code.
    virtual long NotifyValueChange(OsHandle key, OsHandle event) = 0;
    // RegSetValueExA with REG_DWORD and 4 bytes; the result is not needed.
    virtual void SetDword(OsHandle key, const char* name, uint32_t value) = 0;
    virtual void CloseKey(OsHandle key) = 0;
};

// One EXPLICIT_ACCESS entry naming its trustee by SID, since the names of
// groups are translated.
struct AccessGrant {
    uint32_t permissions;  // grfAccessPermissions
    int mode;              // grfAccessMode
    uint32_t inheritance;  // grfInheritance
    int multipleTrusteeOperation;
    int trusteeForm;
    int trusteeType;
    const char* trusteeSid;  // the SID in string form, e.g. "S-1-5-32-545"
};

// Access lists and security descriptors.
class AccessControlApi {
public:
    virtual ~AccessControlApi() = default;
    // GetSecurityInfo(key, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION): the
    // DACL and the descriptor holding it; 0 on success.
    virtual uint32_t GetKeyDacl(OsHandle key, void*& descriptor, void*& dacl) = 0;
    // SetEntriesInAclA(1, &grant, oldDacl, &newAcl) with the trustee's SID
    // made from its string form: the old DACL merged with the grant; 0 on
    // success.
    virtual uint32_t MergeIntoAcl(const AccessGrant& grant, void* oldDacl, void*& newAcl) = 0;
    // SECURITY_DESCRIPTOR_MIN_LENGTH of the platform.
    virtual size_t DescriptorMinLength() = 0;
    // LocalAlloc(LMEM_ZEROINIT, bytes); null when it fails.
    virtual void* LocalAllocZeroed(size_t bytes) = 0;
    virtual bool InitializeSecurityDescriptor(void* descriptor, uint32_t revision) = 0;
    virtual bool SetSecurityDescriptorDacl(void* descriptor, bool present, void* acl,
                                           bool defaulted) = 0;
    virtual void LocalFree(void* memory) = 0;
};

// Events and the wait of the monitor loop.
class EventApi {
public:
    virtual ~EventApi() = default;
    virtual void Set(OsHandle event) = 0;
    virtual void Reset(OsHandle event) = 0;
    // WaitForMultipleObjects(count, handles, FALSE, timeoutMs).
    virtual uint32_t WaitAny(const OsHandle* handles, uint32_t count, uint32_t timeoutMs) = 0;
};

// SERVICE_STATUS, the two fields used.
struct ServiceStatus {
    uint32_t currentState;
    uint32_t waitHint;
};

// The service control manager.
class ServiceControlApi {
public:
    virtual ~ServiceControlApi() = default;
    // OpenSCManagerA(local, default database, SC_MANAGER_CONNECT); null when
    // it fails, with the reason in the last error.
    virtual OsHandle OpenManager() = 0;
    // OpenServiceA(manager, name, SERVICE_QUERY_STATUS | SERVICE_STOP |
    // SERVICE_START); null when it fails, with the reason in the last error.
    virtual OsHandle OpenNamedService(OsHandle manager, const char* name) = 0;
    virtual bool Query(OsHandle service, ServiceStatus& status) = 0;
    // ControlService(service, SERVICE_CONTROL_STOP, &status).
    virtual bool Stop(OsHandle service, ServiceStatus& status) = 0;
    // StartServiceA(service, 0, no arguments).
    virtual bool Start(OsHandle service) = 0;
    virtual void Close(OsHandle handle) = 0;
};

// GetVersionExA, the fields used.
struct PlatformVersion {
    uint32_t majorVersion;
    uint32_t minorVersion;
    uint32_t platformId;  // 2: the NT family
};

// Process-wide facts and services: version, session, last error, time,
// output.
class SystemApi {
public:
    virtual ~SystemApi() = default;
    virtual PlatformVersion GetVersion() = 0;
    // True while this process's session is the one attached to the physical
    // console (WTSGetActiveConsoleSessionId): only that session's programs
    // answer the camera.
    virtual bool IsActiveConsoleSession() = 0;
    virtual uint32_t LastError() = 0;
    virtual void Sleep(uint32_t milliseconds) = 0;
    // A monotonic clock in milliseconds.
    virtual uint64_t NowMs() = 0;
    // printf to standard output.
    virtual void Print(const std::string& text) = 0;
};

// Everything the monitor needs from the platform, and where its messages go.
struct MonitorPlatform {
    RegistryApi& registry;
    AccessControlApi& accessControl;
    EventApi& events;
    ServiceControlApi& services;
    SystemApi& system;
    MessageLog& log;
};

// Win32 constants the portable logic compares with.
namespace win32 {
constexpr uint32_t kPlatformNt = 2;
constexpr uint32_t kWaitObject0 = 0;
constexpr uint32_t kWaitTimeout = 258;
constexpr uint32_t kWaitFailed = 0xFFFFFFFF;
constexpr uint32_t kServiceStopped = 1;
constexpr uint32_t kServiceStartPending = 2;
constexpr uint32_t kServiceStopPending = 3;
constexpr uint32_t kServiceRunning = 4;
constexpr uint32_t kKeyReadWrite = 0x2001F;  // KEY_READ | KEY_WRITE
constexpr long kErrorSuccess = 0;
constexpr long kErrorFileNotFound = 2;
constexpr long kErrorAccessDenied = 5;
constexpr long kErrorKeyDeleted = 1018;
constexpr int kGrantAccess = 1;
constexpr uint32_t kSubContainersAndObjectsInherit = 3;
constexpr int kNoMultipleTrustee = 0;
constexpr int kTrusteeIsSid = 0;
constexpr int kTrusteeIsWellKnownGroup = 5;
constexpr uint32_t kSecurityDescriptorRevision = 1;
}  // namespace win32
