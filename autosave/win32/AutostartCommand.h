#pragma once

// --autostart on and off, the Start menu's "Keep every snapshot" and "Stop
// keeping every snapshot": the settings stored, then the running auto-saver
// started or stopped. The tool's exit code; the console says what was done
// or refused.

#include "SettingsStore.h"

// `chosen` are the stored settings with the line's over them, its `keep`
// the switch asked for. Refused where a policy sets the switch.
int SwitchAutostart(SettingsStore& store, const AutosaveSettings& chosen,
                    const PolicySet& setByPolicy);
