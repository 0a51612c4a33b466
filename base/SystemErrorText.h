#pragma once

#include <string>

// The operating system's own words for an error number, without a trailing
// full stop or line break: strerror's for an errno value on POSIX,
// FormatMessage's for a GetLastError value on Windows. The logs stay in one
// language: Windows' English words where it has them, and its own
// language's where it has no English ones.
std::string SystemErrorText(long error);
// The same in the user's language, for what the user reads.
std::string SystemErrorTextForUser(long error);
// The one way a log words a system error: "Access is denied (system error
// 5)".
std::string SystemErrorInWords(long error);
