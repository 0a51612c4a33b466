#pragma once

// The names of a user's own "Keep every snapshot", under HKEY_CURRENT_USER:
// written by the auto-saver, and saved and removed on uninstall by
// kelvaro-forget-autostart (the installer's kelvaro.wxs and scripts/dist
// name them too).

// The Run value that starts the auto-saver at this user's logon.
constexpr char kUserRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kUserRunValue[] = "KelvaroAutosave";
// The user's settings, beside which an uninstall saves the Run value until
// it is complete.
constexpr char kUserSettingsKey[] = "Software\\Kelvaro";
constexpr char kRunValueBeforeUninstall[] = "RunValueBeforeUninstall";
