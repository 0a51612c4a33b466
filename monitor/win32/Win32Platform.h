/*
 * Declares the Win32 side of the interfaces through which the monitor reaches the registry, access
 * lists, events, services and the system. Handles and structures cross in the interfaces' own
 * types, so this header needs no Windows header. Win32MonitorPlatform supplies the set that the
 * monitor is constructed with.
 */
#pragma once

// The monitor's platform seams on the real Win32 API.

#include "monitor/MonitorPlatform.h"

class Win32Registry : public RegistryApi {
public:
    long OpenKeyEx(const char* path, uint32_t access, OsHandle& key) override;
    long OpenKey(const char* path, OsHandle& key) override;
    OsHandle CreateKey(const char* path) override;
    long CreateKeyEx(const char* path, uint32_t access, void* descriptor, OsHandle& key) override;
    // The size goes in as the buffer's bytes and comes out as the value's; null data asks for the
    // size alone, as ReadText does first.
    long QueryValue(OsHandle key, const char* name, void* data, uint32_t& size) override;
    long NotifyValueChange(OsHandle key, OsHandle event) override;
    void SetDword(OsHandle key, const char* name, uint32_t value) override;
    void CloseKey(OsHandle key) override;
};

class Win32AccessControl : public AccessControlApi {
public:
    uint32_t GetKeyDacl(OsHandle key, void*& descriptor, void*& dacl) override;
    uint32_t MergeIntoAcl(const AccessGrant& grant, void* oldDacl, void*& newAcl) override;
    size_t DescriptorMinLength() override;
    void* LocalAllocZeroed(size_t bytes) override;
    bool InitializeSecurityDescriptor(void* descriptor, uint32_t revision) override;
    bool SetSecurityDescriptorDacl(void* descriptor, bool present, void* acl,
                                   bool defaulted) override;
    void LocalFree(void* memory) override;
};

class Win32Events : public EventApi {
public:
    void Set(OsHandle event) override;
    void Reset(OsHandle event) override;
    uint32_t WaitAny(const OsHandle* handles, uint32_t count, uint32_t timeoutMs) override;
};

class Win32ServiceControl : public ServiceControlApi {
public:
    OsHandle OpenManager() override;
    OsHandle OpenNamedService(OsHandle manager, const char* name) override;
    bool Query(OsHandle service, ServiceStatus& status) override;
    bool Stop(OsHandle service, ServiceStatus& status) override;
    bool Start(OsHandle service) override;
    void Close(OsHandle handle) override;
};

class Win32System : public SystemApi {
public:
    PlatformVersion GetVersion() override;
    bool IsActiveConsoleSession() override;
    // Ask right after the call that failed, since a later Win32 call may overwrite the value.
    uint32_t LastError() override;
    void Sleep(uint32_t milliseconds) override;
    // The schedule and the held-file retry compare these readings, so the clock must not run
    // backwards.
    uint64_t NowMs() override;
    void Print(const std::string& text) override;

private:
    // A 32-bit millisecond count starts over after 4294967296 ms, about 49.7 days, while NowMs
    // returns 64 bits. These fields last from call to call and belong to one object.
    uint32_t m_lastTicks = 0;
    uint64_t m_wraps = 0;
};

// The process's one set of real seams, its messages going to `log`.
MonitorPlatform Win32MonitorPlatform(MessageLog& log);
