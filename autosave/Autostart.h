#pragma once

// The owner's own choice to keep every snapshot, made per user and with a
// standard user's rights: the user's Run value starts the auto-saver at
// logon, and a recorded opt-out keeps the machine-wide Run value (the
// installer's "Keep every snapshot" feature) from starting it for this user.
// All of it is under HKEY_CURRENT_USER.

#include <string>

#include "AutosaveOptions.h"

constexpr char kUserRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kUserRunValue[] = "KelvaroAutosave";
constexpr char kUserSettingsKey[] = "Software\\Kelvaro";
constexpr char kOptOutValue[] = "AutosaveOff";

// True when this user has turned keeping every snapshot off.
bool AutosaveOptedOut();

// Writes the user's Run value with `commandLine` and clears the opt-out;
// the reason, in words, when Windows refused, or "".
std::string TurnAutostartOn(const std::wstring& commandLine);

// Removes the user's Run value and records the opt-out; the reason when
// Windows refused, or "".
std::string TurnAutostartOff();

// One argument quoted for a Windows command line, so that the program's
// argument parsing gives it back unchanged (backslashes before a quote
// doubled, quotes escaped).
std::wstring QuotedArgument(const std::wstring& argument);

// The options of a run, as a command line for the user's Run value.
std::wstring RunCommandLine(const AutosaveOptions& options);

// --autostart on: writes the Run value with these options and starts the
// auto-saver now, unless it runs. The tool's exit code; the console says
// what was done or refused.
int SwitchAutostartOn(const AutosaveOptions& options);
// --autostart off: records the opt-out and stops the running auto-saver.
int SwitchAutostartOff();
