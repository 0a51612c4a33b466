#pragma once

// Fakes of the monitor's platform seams. They share one call log, so tests
// can check the order of calls across registry, events, services and viewer.

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "monitor/MonitorPlatform.h"

using CallLog = std::vector<std::string>;

class FakeRegistry : public RegistryApi {
public:
    explicit FakeRegistry(CallLog& log) : m_log(log) {}

    long OpenKeyEx(const char* path, uint32_t access, OsHandle& key) override;
    long OpenKey(const char* path, OsHandle& key) override;
    OsHandle CreateKey(const char* path) override;
    long CreateKeyEx(const char* path, uint32_t access, void* descriptor, OsHandle& key) override;
    long QueryValue(OsHandle key, const char* name, void* data, uint32_t& size) override;
    long NotifyValueChange(OsHandle key, OsHandle event) override;
    void SetDword(OsHandle key, const char* name, uint32_t value) override;
    void CloseKey(OsHandle key) override;

    // Test set-up and inspection.
    void AddKey(const std::string& path) { m_values[path]; }
    // Deletes the key and its values, as a driver reinstall does: handles
    // still open on it read ERROR_KEY_DELETED and write nothing, whatever
    // key of that name comes later.
    void DeleteKey(const std::string& path);
    bool HasKey(const std::string& path) const { return m_values.count(path) != 0; }
    void SetDwordValue(const std::string& path, const std::string& name, uint32_t value);
    void SetBytes(const std::string& path, const std::string& name, std::vector<uint8_t> bytes);
    void DeleteValue(const std::string& path, const std::string& name);
    bool HasValue(const std::string& path, const std::string& name) const;
    uint32_t Dword(const std::string& path, const std::string& name) const;
    int OpenHandles() const { return static_cast<int>(m_open.size()); }

    // The rights a standard user holds, by key: asking for more fails with
    // 5 (access denied). Keys not named grant everything.
    void Grant(const std::string& path, uint32_t rights) { m_granted[path] = rights; }
    // The rights the last open or create of the key asked for.
    uint32_t AskedFor(const std::string& path) const;

    long failOpenKeyCode = 0;    // RegOpenKeyA("SOFTWARE") result
    long failNotifyCode = 0;     // RegNotifyChangeKeyValue result
    bool failCreate = false;     // RegCreateKeyA and RegCreateKeyExA
    int failSecondQueryOf = -1;  // fail the n-th QueryValue of DriverDesc
    void* lastCreateDescriptor = nullptr;

private:
    OsHandle Open(const std::string& path);
    const std::string& PathOf(OsHandle key) const;
    bool Allows(const std::string& path, uint32_t access) const;

    CallLog& m_log;
    std::map<std::string, std::map<std::string, std::vector<uint8_t>>> m_values;
    std::map<OsHandle, std::string> m_open;
    std::set<OsHandle> m_deleted;
    std::map<std::string, uint32_t> m_granted;
    std::map<std::string, uint32_t> m_asked;
    intptr_t m_nextHandle = 0x1000;
    int m_driverDescQueries = 0;
};

class FakeAccessControl : public AccessControlApi {
public:
    explicit FakeAccessControl(CallLog& log) : m_log(log) {}

    uint32_t GetKeyDacl(OsHandle key, void*& descriptor, void*& dacl) override;
    uint32_t MergeIntoAcl(const AccessGrant& grant, void* oldDacl, void*& newAcl) override;
    size_t DescriptorMinLength() override { return 20; }
    void* LocalAllocZeroed(size_t bytes) override;
    bool InitializeSecurityDescriptor(void* descriptor, uint32_t revision) override;
    bool SetSecurityDescriptorDacl(void* descriptor, bool present, void* acl,
                                   bool defaulted) override;
    void LocalFree(void* memory) override;

    // The step to fail, by the Win32 name of its call; "" for none.
    std::string failing;
    AccessGrant lastGrant = {};
    std::string lastTrusteeSid;
    void* lastOldDacl = nullptr;
    size_t lastAllocBytes = 0;
    uint32_t lastRevision = 0;
    void* lastDaclDescriptor = nullptr;
    void* lastDaclAcl = nullptr;
    bool lastDaclPresent = false;
    bool lastDaclDefaulted = true;
    void* softwareDacl = nullptr;  // the DACL GetSecurityInfo handed out
    std::set<void*> live;          // memory not yet freed

private:
    void* Allocate(const std::string& what, size_t bytes);

    CallLog& m_log;
    std::map<void*, std::pair<std::string, std::vector<uint8_t>>> m_blocks;
};

// Events with their signalled state: a wait returns the lowest signalled
// handle (consuming an auto-reset one), as WaitForMultipleObjects does, and
// otherwise the next scripted result.
class FakeEvents : public EventApi {
public:
    explicit FakeEvents(CallLog& log) : m_log(log) {}

    void Set(OsHandle event) override;
    void Reset(OsHandle event) override;
    uint32_t WaitAny(const OsHandle* handles, uint32_t count, uint32_t timeoutMs) override;

    void Add(OsHandle event, const std::string& name, bool manualReset);

    // Results of waits that find nothing signalled; when it runs out, the
    // exit event is signalled so that the loop ends.
    std::deque<uint32_t> script;
    // Runs before every wait, with the wait's number (from 1).
    std::function<void(int)> beforeWait;
    // When set, a wait that times out moves this clock on by its timeout.
    uint64_t* clock = nullptr;
    uint32_t lastTimeout = 0;
    uint32_t lastCount = 0;
    int waits = 0;

private:
    struct Event {
        std::string name;
        bool manualReset;
        bool signalled;
    };
    CallLog& m_log;
    std::map<OsHandle, Event> m_events;
};

// A service whose replies are scripted step by step.
class FakeServices : public ServiceControlApi {
public:
    FakeServices(CallLog& log, class FakeSystem& system) : m_log(log), m_system(system) {}

    OsHandle OpenManager() override;
    OsHandle OpenNamedService(OsHandle manager, const char* name) override;
    bool Query(OsHandle service, ServiceStatus& status) override;
    bool Stop(OsHandle service, ServiceStatus& status) override;
    bool Start(OsHandle service) override;
    void Close(OsHandle handle) override;

    bool managerFails = false;
    bool serviceFails = false;
    bool queryFails = false;
    bool refuseStop = false;
    bool startFails = false;
    uint32_t state = win32::kServiceStopped;
    // How long a stop or start stays pending, in fake milliseconds, and the
    // hint reported meanwhile.
    uint64_t stopPendingMs = 0;
    uint64_t startPendingMs = 0;
    uint32_t waitHint = 0;
    std::string openedName;
    int openHandles = 0;

private:
    void Settle();

    CallLog& m_log;
    FakeSystem& m_system;
    uint64_t m_pendingUntil = 0;
    uint32_t m_settlesTo = 0;
};

class FakeSystem : public SystemApi {
public:
    explicit FakeSystem(CallLog& log) : m_log(log) {}

    PlatformVersion GetVersion() override {
        m_log.push_back("GetVersionExA");
        return version;
    }
    bool IsActiveConsoleSession() override { return activeSession; }
    uint32_t LastError() override { return lastError; }
    void Sleep(uint32_t milliseconds) override;
    uint64_t NowMs() override { return now; }
    void Print(const std::string& text) override { printed += text; }

    PlatformVersion version = {5, 1, win32::kPlatformNt};
    bool activeSession = true;
    uint32_t lastError = 0;
    uint64_t now = 0;
    std::vector<uint32_t> sleeps;
    std::string printed;

private:
    CallLog& m_log;
};

// The messages a program logs, kept for tests.
class FakeMessageLog : public MessageLog {
public:
    void Line(const std::string& text) override { lines.push_back(text); }
    // How many lines contain `part`.
    int Count(const std::string& part) const;

    std::vector<std::string> lines;
};

// Everything together, with the platform the monitor takes.
struct FakePlatform {
    CallLog log;
    FakeRegistry registry{log};
    FakeAccessControl accessControl{log};
    FakeEvents events{log};
    FakeSystem system{log};
    FakeServices services{log, system};
    FakeMessageLog messages;
    MonitorPlatform Platform() {
        return {registry, accessControl, events, services, system, messages};
    }
};
