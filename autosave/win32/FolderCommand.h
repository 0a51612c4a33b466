#pragma once

// --open-folder, the Start menu's "Kelvaro snapshots": opens the folder
// that the settings choose in Explorer, making it first when it isn't
// there yet. The exit code; what it did or couldn't goes to the log.

class MessageLog;
class SettingsStore;
struct AutosaveSettings;

int OpenSnapshotFolder(const SettingsStore& store, const AutosaveSettings& settings,
                       MessageLog& log);
