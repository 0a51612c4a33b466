#pragma once

// The keys under HKEY_LOCAL_MACHINE that the grant program may change, and
// what it grants on each: nothing else, whatever its record or journal
// says. Paths are compared as the registry compares names, without regard
// to ASCII case.

#include <cstdint>
#include <string>

namespace grants {

struct Grant {
    const char* path;
    uint32_t rights;
    const char* what;  // the rights in words, for the log
};

// The camera key (the snapshot handshake) and the vendor key (the client
// key that any user's viewer makes there).
extern const Grant kGrants[2];

// The grant on `path`, or null for a key that is granted nothing.
const Grant* GrantOn(const std::string& path);
// The vendor key, where users' own keys are limited.
bool IsVendorKey(const std::string& path);
// The vendor key, the camera key and the keys between them: the key path
// the grant program makes when the driver hasn't yet.
bool IsOnCameraKeyPath(const std::string& path);
// The driver's own key under the vendor key ("ORBEX"), which is no
// client's key.
std::string DriverKeyName();

bool SameKeyPath(const std::string& a, const std::string& b);

}  // namespace grants
