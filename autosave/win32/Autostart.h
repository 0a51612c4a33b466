#pragma once

// "Keep every snapshot", made per user and with a standard user's rights:
// the user's Run value starts the auto-saver at logon, and a recorded
// opt-out keeps the machine-wide Run value (the installer's "Keep every
// snapshot" feature) from starting it for this user. All of it is under
// HKEY_CURRENT_USER. Both Run values start the program bare; it reads the
// user's settings (SettingsStore.h).

#include <string>

#include "program/UserAutostartNames.h"

class SettingsStore;

constexpr char kOptOutValue[] = "AutosaveOff";
constexpr char kMachineRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// True when a logon of this user starts the auto-saver: the user's Run
// value, or the machine's without the user's opt-out.
bool KeepingEverySnapshot();

// True when this user has turned keeping every snapshot off.
bool AutosaveOptedOut();

// Writes the user's Run value with `commandLine` and clears the opt-out;
// the reason, in words, when Windows refused, or "".
std::string TurnAutostartOn(const std::wstring& commandLine);

// Removes the user's Run value and records the opt-out; the reason when
// Windows refused, or "".
std::string TurnAutostartOff();

// The user's Run value: this program, bare.
std::wstring RunCommandLine();

// Once, after an upgrade from a version that kept the options in the Run
// value: a Run value of this user's with options has them stored as the
// settings and is written again bare. What was done, for the log, or "".
std::string AdoptRunValueOptions(SettingsStore& store);
