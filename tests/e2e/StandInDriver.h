#pragma once

// The camera driver as a standard user's programs meet it on Windows: its
// keys carry access lists without an Administrators entry (Wine's token is
// an administrator's, and a member of Users), while the driver, running as
// SYSTEM there, keeps writing through handles it opened with full access
// before the lists were set. The lists hold only while Wine's server runs;
// the destructor puts back the ones the keys had.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class StandInDriver {
public:
    // What the installer's grants leave for Users, with SYSTEM's full access.
    static constexpr char kGrantedCameraKey[] = "D:P(A;;0x2001b;;;BU)(A;;KA;;;SY)";
    static constexpr char kGrantedClientParent[] = "D:P(A;;0x2001d;;;BU)(A;CI;KA;;;SY)";
    // Windows' default for a key under SOFTWARE: Users may only read.
    static constexpr char kReadOnlyCameraKey[] = "D:P(A;;KR;;;BU)(A;;KA;;;SY)";

    // Plugs the camera in: DriverDesc, USB_ConnectOk 55, SnapShotStatus 2.
    explicit StandInDriver(const std::string& driverDesc);
    ~StandInDriver();
    StandInDriver(const StandInDriver&) = delete;
    StandInDriver& operator=(const StandInDriver&) = delete;

    // Sets the access lists (SDDL) of the camera key and the client keys'
    // parent; false when Wine refused.
    bool Restrict(const char* cameraKey, const char* clientParent);
    // The driver's snapshot: the raw file, then SnapShotStatus 3.
    bool Snap(const std::vector<uint8_t>& raw);
    DWORD Status() const;
    bool WaitForStatus(DWORD status, int timeoutMs) const;

private:
    bool SetList(HKEY key, const char* sddl);

    HKEY m_camera = nullptr;
    HKEY m_parent = nullptr;
    std::vector<BYTE> m_cameraList;
    std::vector<BYTE> m_parentList;
};
