#pragma once

// One auto-saver a session: the names that tell that it runs and ask it to
// end, and what a second process does with them.

#include <string>

// Per session, like the viewer's objects.
constexpr char kInstanceMutex[] = "Mutex-KelvaroAutosave";
constexpr char kExitEvent[] = "Exit-KelvaroAutosave";

// Signals the running auto-saver's exit event and waits until it has given
// up its mutex, which it does after unregistering; says so on the console.
// The tool's exit code.
int StopRunning();

bool Running();

// Starts `commandLine` as the Run value will at the next logon, apart from
// this console; false, with the system's error, when Windows refused.
bool StartDetached(std::wstring commandLine);
