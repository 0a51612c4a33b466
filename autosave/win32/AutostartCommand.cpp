/*
 * Carries out the autostart switch in a fixed order: the policy check, the stored settings, then
 * the process itself. Each step that is refused ends the command before the next, so a policy
 * leaves everything as it was, and a failed store neither starts nor stops the auto-saver.
 */
#include "AutostartCommand.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "Autostart.h"
#include "InstanceControl.h"
#include "SettingsStore.h"
#include "SettingsTable.h"
#include "base/SystemFailure.h"
#include "program/CommandLineConventions.h"

namespace {

// Returns the exit code so that a caller can report and leave in one statement.
int Refused(const std::string& refused) {
    std::fprintf(stderr, "kelvaro-autosave: %s\n", refused.c_str());
    return kExitFailed;
}

}  // namespace

int SwitchAutostart(SettingsStore& store, const AutosaveSettings& chosen,
                    const PolicySet& setByPolicy) {
    if (setByPolicy.Sets(Setting::KeepEverySnapshot)) {
        return Refused(
            "keeping every snapshot is set by your administrator's policy "
            "(SOFTWARE\\Policies\\Kelvaro\\KeepEverySnapshot): --autostart changes nothing");
    }
    // The switch asked for is written whatever a logon does now: it is the
    // user's own from then on.
    if (const std::string refused =
            StoreSettings(store, chosen, !chosen.keepEverySnapshot, setByPolicy);
        !refused.empty()) {
        return Refused(refused);
    }
    if (!chosen.keepEverySnapshot) {
        std::puts(
            "kelvaro-autosave: snapshots are no longer kept for this user; the viewer shows them");
        // Its exit code becomes the command's: success when none was running, failure when the
        // auto-saver outlasts the wait, though the settings are stored by then.
        return StopRunning();
    }
    std::puts("kelvaro-autosave: every snapshot is kept from now on, and at each logon");
    if (Running()) {
        std::puts(
            "kelvaro-autosave: already running; the settings stored apply from its next start");
        return kExitOk;
    }
    // Started with the same command line as the Run value. A failure here leaves the settings
    // stored.
    if (const std::optional<SystemFailure> failed = StartDetached(RunCommandLine())) {
        return Refused(LogWords(*failed));
    }
    return kExitOk;
}
