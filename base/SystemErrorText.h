#pragma once

#include <string>

// The operating system's own words for an error number, without a trailing
// full stop or line break: strerror's for an errno value on POSIX,
// FormatMessage's for a GetLastError value on Windows.
std::string SystemErrorText(long error);
