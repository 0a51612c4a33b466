#pragma once

// Reads of the driver's and the client's registry values, shared by the
// monitor and the custom clients so that both read them the same way.

#include <cstdint>
#include <memory>

#include "CameraDriverInterface.h"
#include "MonitorPlatform.h"

// Reads a REG_DWORD; a missing value, like any failed read, gives `preset`.
uint32_t ReadDword(RegistryApi& registry, OsHandle key, const char* name, uint32_t preset = 0);

// Reads a text value into a buffer of its stored size, NUL-terminated: a text
// stored without its terminator loses its last character to the NUL, as the
// driver's readers always did. Null when the value is missing, empty, can't
// be read or no memory is left.
std::unique_ptr<char[]> ReadText(RegistryApi& registry, OsHandle key, const char* name);

// Writes the client key's name for a DriverDesc text into `name`; false when
// it would not fit the buffer, since a name cut to fit would be another key.
bool MakeClientKeyName(const char* driverDesc, char (&name)[camera::kClientKeyNameBytes]);

// Any user may write DriverDesc: a backslash in it would make the client
// key's name reach a key outside the camera maker's (the camera key itself,
// with "ORBEX\\VXRA862"), so such a text names no client key.
bool DriverDescNamesOneKey(const char* driverDesc);
