#pragma once

// Why this thread's last call of the library failed: a text per thread,
// kept in a fixed buffer (no destructor runs at a thread's end, which a
// DLL can't count on), cut at a whole character when longer.

#include <string>

void SetLastReason(const std::string& reason);
// "" until a call fails; valid until this thread sets it again.
const char* LastReason();
