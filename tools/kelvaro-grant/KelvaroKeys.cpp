/*
 * Holds the fixed table of keys and rights that may be granted, and answers by path whether a key
 * belongs to it, to the vendor key or to the key path down to the camera key. Every comparison
 * goes through SameKeyPath.
 */
#include "KelvaroKeys.h"

#include "monitor/CameraDriverInterface.h"

namespace grants {

namespace {

// Bytes outside A to Z pass unchanged, so UTF-8 sequences compare byte for byte.
char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

const Grant kGrants[2] = {
    {camera::kCameraKey, camera::kCameraHandshakeAccess, "query, set and notify"},
    {camera::kClientKeyParent, camera::kKeyCreateSubKey, "create subkeys"},
};

bool SameKeyPath(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

const Grant* GrantOn(const std::string& path) {
    for (const Grant& grant : kGrants) {
        if (SameKeyPath(path, grant.path)) {
            return &grant;
        }
    }
    return nullptr;
}

bool IsVendorKey(const std::string& path) {
    return SameKeyPath(path, camera::kClientKeyParent);
}

bool IsOnCameraKeyPath(const std::string& path) {
    const std::string camera = camera::kCameraKey;
    const std::string vendor = camera::kClientKeyParent;
    // Relies on the camera key's path beginning with the vendor key's. For
    // SOFTWARE\Quelbrin\ORBEX\VXRA862, `end` is 17, then 23, then npos; the full path is compared
    // after the loop.
    for (size_t end = vendor.size(); end != std::string::npos; end = camera.find('\\', end + 1)) {
        if (SameKeyPath(path, camera.substr(0, end))) {
            return true;
        }
    }
    return SameKeyPath(path, camera);
}

std::string DriverKeyName() {
    const std::string camera = camera::kCameraKey;
    const size_t start = std::string(camera::kClientKeyParent).size() + 1;
    return camera.substr(start, camera.find('\\', start) - start);
}

}  // namespace grants
