/*
 * Stands in for the registry, access control, events, services and clock of the monitor with
 * in-memory state that tests set up and inspect. Calls from the monitor append to one shared log,
 * mostly before they can fail, so refused calls show up in order too. Time is a plain number in
 * FakeSystem: Sleep advances it, a timed-out wait can as well, and FakeServices compares it with
 * the end of a pending stop or start. Registry handles, memory blocks and events are looked up in
 * maps, and an unknown one throws, so misuse ends a test instead of passing unnoticed.
 */
#include "FakePlatform.h"

#include <cstring>
#include <stdexcept>

#include "image/LittleEndian.h"
#include "monitor/CameraDriverInterface.h"

namespace {

// Short names for the keys in the call log.
std::string Alias(const std::string& path) {
    if (path == camera::kCameraKey) {
        return "camera";
    }
    // Searching from position 0 only makes this a prefix test. All client keys share one alias, so
    // the log doesn't tell them apart.
    if (path.rfind(camera::kClientKeyPrefix, 0) == 0) {
        return "client";
    }
    return path;
}

}  // namespace

OsHandle FakeRegistry::Open(const std::string& path) {
    // Numbers are handed out once and not reused, so a handle from before a DeleteKey can't be
    // mistaken for one opened on the key's successor.
    const OsHandle handle = reinterpret_cast<OsHandle>(m_nextHandle++);
    m_open[handle] = path;
    return handle;
}

const std::string& FakeRegistry::PathOf(OsHandle key) const {
    const auto it = m_open.find(key);
    // Catches a null handle, a use after close and a second close, since CloseKey removes the
    // entry.
    if (it == m_open.end()) {
        throw std::logic_error("registry call on a key that is not open");
    }
    return it->second;
}

bool FakeRegistry::Allows(const std::string& path, uint32_t access) const {
    const auto it = m_granted.find(path);
    // Denied as soon as one requested bit is not granted: with 1 granted, a request for 3 leaves
    // bit 2 over and fails.
    return it == m_granted.end() || (access & ~it->second) == 0;
}

uint32_t FakeRegistry::AskedFor(const std::string& path) const {
    const auto it = m_asked.find(path);
    return it == m_asked.end() ? 0 : it->second;
}

long FakeRegistry::OpenKeyEx(const char* path, uint32_t access, OsHandle& key) {
    m_log.push_back("open " + Alias(path));
    // Noted before the checks, so a test can see what a refused open asked for.
    m_asked[path] = access;
    key = nullptr;
    if (!HasKey(path)) {
        return win32::kErrorFileNotFound;
    }
    if (!Allows(path, access)) {
        return win32::kErrorAccessDenied;
    }
    key = Open(path);
    return win32::kErrorSuccess;
}

long FakeRegistry::OpenKey(const char* path, OsHandle& key) {
    m_log.push_back(std::string("RegOpenKeyA ") + path);
    if (failOpenKeyCode != 0) {
        return failOpenKeyCode;
    }
    // Unlike OpenKeyEx, this open creates a missing key and ignores the granted rights;
    // failOpenKeyCode is its one way to fail.
    AddKey(path);
    key = Open(path);
    return 0;
}

OsHandle FakeRegistry::CreateKey(const char* path) {
    m_log.push_back("RegCreateKeyA " + Alias(path));
    if (failCreate) {
        return nullptr;
    }
    // Adding a key that exists keeps its values.
    AddKey(path);
    return Open(path);
}

// A new key needs the right to create subkeys of its parent; an existing
// one is opened with the rights asked for.
long FakeRegistry::CreateKeyEx(const char* path, uint32_t access, void* descriptor, OsHandle& key) {
    m_log.push_back("RegCreateKeyExA " + Alias(path));
    m_asked[path] = access;
    lastCreateDescriptor = descriptor;
    key = nullptr;
    if (failCreate) {
        return 1;
    }
    // Everything before the last backslash, so the parent of "A\B\C" is "A\B". A path without a
    // backslash counts as its own parent.
    const std::string parent = std::string(path).substr(0, std::string(path).rfind('\\'));
    if (HasKey(path) ? !Allows(path, access) : !Allows(parent, camera::kKeyCreateSubKey)) {
        return win32::kErrorAccessDenied;
    }
    AddKey(path);
    key = Open(path);
    return win32::kErrorSuccess;
}

void FakeRegistry::DeleteKey(const std::string& path) {
    m_values.erase(path);
    // The handles stay in the open list: they still have to be closed, and OpenHandles still
    // counts them.
    for (const auto& [handle, openPath] : m_open) {
        if (openPath == path) {
            m_deleted.insert(handle);
        }
    }
}

long FakeRegistry::QueryValue(OsHandle key, const char* name, void* data, uint32_t& size) {
    const std::string& path = PathOf(key);
    m_log.push_back("query " + Alias(path) + "." + name);
    // Must come before the lookup by path, which would find the values of a key written again
    // under the same name, or bring the deleted key back as an empty one.
    if (m_deleted.count(key) != 0) {
        return win32::kErrorKeyDeleted;
    }
    // Counts only queries of this value, including those that just ask for the size: 1 fails the
    // size query, 2 the read after it. The default of -1 is never reached, as the count starts at
    // 1.
    if (std::strcmp(name, camera::kDriverDesc) == 0 && ++m_driverDescQueries == failSecondQueryOf) {
        return 5;
    }
    const auto& values = m_values[path];
    const auto it = values.find(name);
    if (it == values.end()) {
        return 2;
    }
    const std::vector<uint8_t>& bytes = it->second;
    // Without a buffer only the size is reported. An empty value succeeds with size 0, unlike a
    // missing one, which fails and leaves size alone.
    if (data == nullptr) {
        size = static_cast<uint32_t>(bytes.size());
        return 0;
    }
    // Nothing is copied, but size tells what is needed: 4 stored bytes and a buffer of 3 give 234
    // and a size of 4.
    if (size < bytes.size()) {
        size = static_cast<uint32_t>(bytes.size());
        return 234;
    }
    std::memcpy(data, bytes.data(), bytes.size());
    size = static_cast<uint32_t>(bytes.size());
    return 0;
}

// The event isn't remembered, so a later change of the key signals nothing by itself; a test has
// to set the event.
long FakeRegistry::NotifyValueChange(OsHandle key, OsHandle) {
    m_log.push_back("notify " + Alias(PathOf(key)));
    if (m_deleted.count(key) != 0) {
        return win32::kErrorKeyDeleted;
    }
    return failNotifyCode;
}

void FakeRegistry::SetDword(OsHandle key, const char* name, uint32_t value) {
    const std::string& path = PathOf(key);
    // Logged even when the handle's key is deleted and the write is dropped, so the log proves the
    // attempt, not the result.
    m_log.push_back("set " + Alias(path) + "." + name + "=" + std::to_string(value));
    if (m_deleted.count(key) == 0) {
        SetDwordValue(path, name, value);
    }
}

void FakeRegistry::CloseKey(OsHandle key) {
    // The alias needs the handle's path, so the entry is logged before it is erased.
    m_log.push_back("close " + Alias(PathOf(key)));
    m_open.erase(key);
    m_deleted.erase(key);
}

void FakeRegistry::SetDwordValue(const std::string& path, const std::string& name, uint32_t value) {
    std::vector<uint8_t> bytes(4);
    StoreLe32(bytes.data(), value);
    SetBytes(path, name, std::move(bytes));
}

void FakeRegistry::SetBytes(const std::string& path, const std::string& name,
                            std::vector<uint8_t> bytes) {
    // Creates the key if it isn't there yet, so a test that needs it missing must not set values
    // on it.
    m_values[path][name] = std::move(bytes);
}

void FakeRegistry::DeleteValue(const std::string& path, const std::string& name) {
    m_values[path].erase(name);
}

bool FakeRegistry::HasValue(const std::string& path, const std::string& name) const {
    const auto key = m_values.find(path);
    return key != m_values.end() && key->second.count(name) != 0;
}

uint32_t FakeRegistry::Dword(const std::string& path, const std::string& name) const {
    // Throws if the key or value is missing, and reads four bytes, so the value must hold at least
    // that many.
    return LoadLe32(m_values.at(path).at(name).data());
}

void* FakeAccessControl::Allocate(const std::string& what, size_t bytes) {
    // The eight spare bytes keep the block non-empty, and so its address usable, even for a
    // request of 0 bytes.
    std::vector<uint8_t> block(bytes + 8, 0);
    void* p = block.data();
    // Moving the vector hands over its buffer, so the address taken above stays valid as key and
    // as result.
    m_blocks[p] = {what, std::move(block)};
    live.insert(p);
    return p;
}

uint32_t FakeAccessControl::GetKeyDacl(OsHandle, void*& descriptor, void*& dacl) {
    m_log.push_back("GetSecurityInfo");
    if (failing == "GetSecurityInfo") {
        return 5;
    }
    descriptor = Allocate("software descriptor", 64);
    // The DACL points into the descriptor's block, as with the real call, so only the descriptor
    // may be freed; LocalFree on the DACL would throw.
    softwareDacl = static_cast<uint8_t*>(descriptor) + 20;
    dacl = softwareDacl;
    return 0;
}

uint32_t FakeAccessControl::MergeIntoAcl(const AccessGrant& grant, void* oldDacl, void*& newAcl) {
    m_log.push_back("SetEntriesInAclA");
    lastGrant = grant;
    // A copy of the text, because the pointer inside lastGrant may be dangling by the time a test
    // looks. Null becomes an empty string.
    lastTrusteeSid = grant.trusteeSid ? grant.trusteeSid : "";
    lastOldDacl = oldDacl;
    // The name to put in failing has no trailing A here, though the log entry has one.
    if (failing == "SetEntriesInAcl") {
        return 1332;
    }
    newAcl = Allocate("new acl", 32);
    return 0;
}

void* FakeAccessControl::LocalAllocZeroed(size_t bytes) {
    m_log.push_back("LocalAlloc " + std::to_string(bytes));
    lastAllocBytes = bytes;
    return failing == "LocalAlloc" ? nullptr : Allocate("new descriptor", bytes);
}

bool FakeAccessControl::InitializeSecurityDescriptor(void*, uint32_t revision) {
    m_log.push_back("InitializeSecurityDescriptor");
    lastRevision = revision;
    return failing != "InitializeSecurityDescriptor";
}

bool FakeAccessControl::SetSecurityDescriptorDacl(void* descriptor, bool present, void* acl,
                                                  bool defaulted) {
    m_log.push_back("SetSecurityDescriptorDacl");
    // The arguments are kept before the result is decided, so a failed call can be inspected too.
    lastDaclDescriptor = descriptor;
    lastDaclAcl = acl;
    lastDaclPresent = present;
    lastDaclDefaulted = defaulted;
    return failing != "SetSecurityDescriptorDacl";
}

void FakeAccessControl::LocalFree(void* memory) {
    // A second free finds no entry, because both records of a block go together, and throws like a
    // foreign pointer.
    const auto it = m_blocks.find(memory);
    if (it == m_blocks.end()) {
        throw std::logic_error("LocalFree of memory that was not allocated");
    }
    m_log.push_back("LocalFree " + it->second.first);
    live.erase(memory);
    m_blocks.erase(it);
}

void FakeEvents::Add(OsHandle event, const std::string& name, bool manualReset) {
    m_events[event] = {name, manualReset, false};
}

void FakeEvents::Set(OsHandle event) {
    Event& e = m_events.at(event);
    m_log.push_back("SetEvent " + e.name);
    e.signalled = true;
}

void FakeEvents::Reset(OsHandle event) {
    Event& e = m_events.at(event);
    m_log.push_back("ResetEvent " + e.name);
    e.signalled = false;
}

uint32_t FakeEvents::WaitAny(const OsHandle* handles, uint32_t count, uint32_t timeoutMs) {
    ++waits;
    lastTimeout = timeoutMs;
    lastCount = count;
    // Runs after the timeout and count are stored, so the hook can read them, and before the scan,
    // so an event it sets is returned by this same wait.
    if (beforeWait) {
        beforeWait(waits);
    }
    // The caller's order of handles is the priority: with the second and third signalled, the
    // second is returned and the third stays set for the next wait.
    for (uint32_t i = 0; i < count; ++i) {
        Event& e = m_events.at(handles[i]);
        if (e.signalled) {
            if (!e.manualReset) {
                e.signalled = false;
            }
            m_log.push_back("wait -> " + e.name);
            return win32::kWaitObject0 + i;
        }
    }
    // Returns index 0 without any event being set, which means exit only if the caller puts its
    // exit event first.
    if (script.empty()) {
        m_log.push_back("wait -> exit");
        return win32::kWaitObject0;
    }
    const uint32_t result = script.front();
    script.pop_front();
    m_log.push_back("wait -> " + std::to_string(result));
    // Only a timeout uses up time; a scripted failure returns at once and leaves the clock alone.
    if (clock != nullptr && result == win32::kWaitTimeout) {
        *clock += timeoutMs;
    }
    return result;
}

void FakeServices::Settle() {
    // Zero means nothing is pending, and the end itself counts as reached: a stop at 0 that takes
    // 3000 ms is pending at 2800 and done at 3000. Only Query calls this, so without a query the
    // old state stays, however late it is.
    if (m_pendingUntil != 0 && m_system.now >= m_pendingUntil) {
        state = m_settlesTo;
        m_pendingUntil = 0;
    }
}

OsHandle FakeServices::OpenManager() {
    m_log.push_back("OpenSCManagerA");
    if (managerFails) {
        return nullptr;
    }
    ++openHandles;
    // Each open gives the same number, so handles can only be counted, not told apart; the
    // manager's and the service's differ so that Close can name them.
    return reinterpret_cast<OsHandle>(intptr_t{0x51});
}

OsHandle FakeServices::OpenNamedService(OsHandle, const char* name) {
    m_log.push_back(std::string("OpenServiceA ") + name);
    openedName = name;
    if (serviceFails) {
        return nullptr;
    }
    ++openHandles;
    return reinterpret_cast<OsHandle>(intptr_t{0x52});
}

bool FakeServices::Query(OsHandle, ServiceStatus& status) {
    m_log.push_back("QueryServiceStatus");
    if (queryFails) {
        return false;
    }
    Settle();
    status = {state, waitHint};
    return true;
}

bool FakeServices::Stop(OsHandle, ServiceStatus& status) {
    m_log.push_back("ControlService stop");
    // Only a running service accepts a stop, so one sent during a pending stop fails, and status
    // is left unwritten.
    if (refuseStop || state != win32::kServiceRunning) {
        return false;
    }
    if (stopPendingMs > 0) {
        state = win32::kServiceStopPending;
        m_pendingUntil = m_system.now + stopPendingMs;
        m_settlesTo = win32::kServiceStopped;
    } else {
        state = win32::kServiceStopped;
    }
    status = {state, waitHint};
    return true;
}

bool FakeServices::Start(OsHandle) {
    m_log.push_back("StartServiceA");
    // Needs the stopped state, so a start sent before a query has seen the stop finish is refused.
    if (startFails || state != win32::kServiceStopped) {
        return false;
    }
    if (startPendingMs > 0) {
        state = win32::kServiceStartPending;
        m_pendingUntil = m_system.now + startPendingMs;
        m_settlesTo = win32::kServiceRunning;
    } else {
        state = win32::kServiceRunning;
    }
    return true;
}

void FakeServices::Close(OsHandle handle) {
    m_log.push_back(handle == reinterpret_cast<OsHandle>(intptr_t{0x51})
                        ? "CloseServiceHandle manager"
                        : "CloseServiceHandle service");
    --openHandles;
}

void FakeSystem::Sleep(uint32_t milliseconds) {
    m_log.push_back("Sleep " + std::to_string(milliseconds));
    sleeps.push_back(milliseconds);
    // Moves the clock that pending stops and starts are measured by; without it a wait for the
    // service would not get closer to its end.
    now += milliseconds;
}

int FakeMessageLog::Count(const std::string& part) const {
    int count = 0;
    for (const std::string& line : lines) {
        // A line counts once, however often it contains the part.
        count += line.find(part) != std::string::npos ? 1 : 0;
    }
    return count;
}
