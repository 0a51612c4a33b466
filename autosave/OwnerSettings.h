#pragma once

// The owner's settings between the settings window, the stored values and
// the keep-every-snapshot switch: what the window starts from, what its OK
// stores, and the Start menu's "Kelvaro settings" in a process of its own.

#include <string>

#include "AutosaveOptions.h"
#include "SettingsDialog.h"

class SettingsStore;

// The Pictures folder's Kelvaro folder, or "" when Windows can't name it.
std::string DefaultSnapshotFolder();

// The folder the options save into: theirs, or the default.
std::string SnapshotFolderOf(const AutosaveOptions& options);

// `folder` as a full path, against the current folder; as given when
// Windows can't make one.
std::string AbsoluteFolder(const std::string& folder);

// What the settings window starts from: the options with their folder
// spelled out, and whether every snapshot is kept at logon.
SettingsChoice CurrentChoice(const AutosaveOptions& options);

// Stores the owner's choice: the settings (the default folder as ""), then
// the switch when it changed. The first refusal in words, or "".
std::string StoreChoice(SettingsStore& store, const SettingsChoice& chosen, bool keptBefore);

// --settings: brings an open settings window forward, or has the running
// auto-saver open its own, or shows the window here and stores the choice,
// starting the auto-saver when it is to keep every snapshot. The exit code.
int OpenSettingsForOwner(SettingsStore& store, const AutosaveOptions& stored);
