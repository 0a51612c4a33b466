#pragma once

// --settings, the Start menu's "Kelvaro settings": brings an open settings
// window forward, or has the running auto-saver open its own, or shows the
// window here and stores the choice, starting the auto-saver when it is to
// keep every snapshot. What goes wrong is said in a message box: this
// process has no other window. The exit code.

#include "SettingsStore.h"

int OpenSettings(SettingsStore& store, const AutosaveSettings& stored,
                 const PolicySet& setByPolicy);
