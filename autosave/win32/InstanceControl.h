#pragma once

// One auto-saver a session: the names that tell that it runs and ask it to
// end, and what a second process does with them.

#include <windows.h>

#include <optional>
#include <string>

#include "AutosaveNames.h"
#include "base/SystemFailure.h"
#include "base/win32/Handles.h"

// Signals the running auto-saver's exit event and waits until it has given
// up its mutex, which it does after unregistering; says so on the console.
// The tool's exit code.
int StopRunning();

bool Running();

// Asks the running auto-saver to open its settings window, which may then
// come to the foreground; false when none runs.
bool AskRunningToShowSettings();

// Starts `commandLine` as the Run value will at the next logon, apart from
// this console; why Windows refused, if it did.
std::optional<SystemFailure> StartDetached(const std::wstring& commandLine);

// This session's one serving auto-saver: it holds the instance mutex, which
// tells a second process that it runs, and the exit event that --stop
// signals. The mutex is given up at destruction, after the client has
// unregistered.
class ServingInstance {
public:
    ServingInstance();
    ~ServingInstance();
    ServingInstance(const ServingInstance&) = delete;
    ServingInstance& operator=(const ServingInstance&) = delete;

    // False when another auto-saver runs in this session.
    bool Claimed() const { return m_claimed; }
    // Null when it couldn't be made; ExitEventError() says why.
    HANDLE ExitEvent() const { return m_exit.Get(); }
    DWORD ExitEventError() const { return m_exitError; }
    // Null when it couldn't be made: the settings then open from the icon
    // only.
    HANDLE SettingsRequest() const { return m_settings.Get(); }

private:
    UniqueKernelHandle m_mutex;
    bool m_claimed = false;
    UniqueKernelHandle m_exit;
    DWORD m_exitError = 0;
    UniqueKernelHandle m_settings;
};
