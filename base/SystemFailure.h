#pragma once

// A call the operating system refused, as every program tells of one: what
// it was for, the call, and the system's error code. One formatter words it
// for the log, in English where the system has English words for the code,
// and one for the user, in the user's language; both give the code.

#include <string>

struct SystemFailure {
    std::string what;  // "cannot write HKCU\Software\Kelvaro\Folder"; "" for the call alone
    std::string call;  // "RegSetValueExW"
    long code = 0;
};

// "cannot write HKCU\...\Folder: Access is denied (system error 5)", or
// "RegSetValueExW failed: ..." for a failure without a `what`.
std::string LogWords(const SystemFailure& failure);
// The system's words for the code in the user's language, and the code:
// "Zugriff verweigert (5)".
std::string UserWords(const SystemFailure& failure);
