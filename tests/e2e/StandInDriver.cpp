/*
 * Plays the camera driver's part through the registry. The constructor opens the camera key and
 * the client keys' parent with full access, saves their access lists and then announces a camera.
 * Restrict swaps in narrower lists, which bind later opens but not the two handles already held,
 * so Snap and Status go on working through those. Snap writes the raw file before the status that
 * announces it, and the destructor puts the saved lists back through the same handles before it
 * closes them.
 */
#include "StandInDriver.h"

// After windows.h.
#include <sddl.h>

#include <cstdio>

#include "ViewerProbe.h"
#include "monitor/CameraDriverInterface.h"

namespace {

HKEY CreateFullAccess(const char* path) {
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                    nullptr);
    return key;
}

void SetDword(HKEY key, const char* name, DWORD value) {
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// The first call passes no buffer and only fetches the size. An empty result means there is no
// list to put back, and the destructor then leaves that key's list alone.
std::vector<BYTE> ReadList(HKEY key) {
    DWORD size = 0;
    RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size);
    std::vector<BYTE> descriptor(size);
    if (size == 0 || RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor.data(), &size) !=
                         ERROR_SUCCESS) {
        return {};
    }
    return descriptor;
}

}  // namespace

// Members are initialised in the order the header declares them, so both handles are open before
// ReadList uses them.
StandInDriver::StandInDriver(const std::string& driverDesc)
    : m_camera(CreateFullAccess(camera::kCameraKey)),
      m_parent(CreateFullAccess(camera::kClientKeyParent)),
      m_cameraList(ReadList(m_camera)),
      m_parentList(ReadList(m_parent)) {
    RegSetValueExA(m_camera, camera::kDriverDesc, 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(driverDesc.c_str()),
                   static_cast<DWORD>(driverDesc.size() + 1));
    SetDword(m_camera, camera::kUsbConnectOk, 55);
    SetDword(m_camera, camera::kSnapShotStatus, camera::kStatusHandedOn);
}

StandInDriver::~StandInDriver() {
    if (!m_cameraList.empty()) {
        RegSetKeySecurity(m_camera, DACL_SECURITY_INFORMATION, m_cameraList.data());
    }
    if (!m_parentList.empty()) {
        RegSetKeySecurity(m_parent, DACL_SECURITY_INFORMATION, m_parentList.data());
    }
    RegCloseKey(m_camera);
    RegCloseKey(m_parent);
}

bool StandInDriver::SetList(HKEY key, const char* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &descriptor,
                                                              nullptr)) {
        return false;
    }
    const LONG result = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor);
    LocalFree(descriptor);
    return result == ERROR_SUCCESS;
}

// The && chain stops at the first refusal: if the camera key's list can't be set, the parent keeps
// the one it had.
bool StandInDriver::Restrict(const char* cameraKey, const char* clientParent) {
    return m_camera != nullptr && m_parent != nullptr && SetList(m_camera, cameraKey) &&
           SetList(m_parent, clientParent);
}

bool StandInDriver::Snap(const std::vector<uint8_t>& raw) {
    if (!ViewerProbe::WriteRawFile(raw)) {
        return false;
    }
    SetDword(m_camera, camera::kSnapShotStatus, camera::kStatusNewSnapshot);
    return true;
}

// A missing value reads as 0.
DWORD StandInDriver::Status() const {
    DWORD value = 0;
    DWORD size = sizeof value;
    RegQueryValueExA(m_camera, camera::kSnapShotStatus, nullptr, nullptr,
                     reinterpret_cast<BYTE*>(&value), &size);
    return value;
}

bool StandInDriver::WaitForStatus(DWORD status, int timeoutMs) const {
    return Eventually([&] { return Status() == status; }, timeoutMs);
}
