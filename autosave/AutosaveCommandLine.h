#pragma once

// The auto-saver's command line: its usage text, what it is asked to do, and
// the settings given on it, each checked by its setting's parser.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "AutosaveSettings.h"
#include "SettingsTable.h"

class ToolCommandLine;

// The usage text, its settings' options made from their rows.
const char* AutosaveUsage();

struct AutosaveCommand {
    enum class Mode {
        kServe,          // keeps every snapshot while it runs
        kSettings,       // --settings
        kStop,           // --stop
        kOpenFolder,     // --open-folder
        kAutostart,      // --autostart on|off: the given settings are stored
        kLogonByPolicy,  // --logon-by-policy: keeps every snapshot if a policy says so
    };
    Mode mode = Mode::kServe;
    // The settings given, in the order given, as text their rows' parsers
    // took.
    std::vector<std::pair<const SettingRow*, std::string>> given;
};

// Makes a folder absolute against the working folder, before the folder's
// parser reads it.
using FolderResolver = std::function<std::string(const std::string& folder)>;

// Defines the options on `line`, to be parsed into `command`.
void DefineAutosaveOptions(ToolCommandLine& line, AutosaveCommand& command,
                           FolderResolver absolute);

// `settings` with the settings the line gave over them, but for those in
// `setByPolicy`, which a policy sets whatever the line says.
AutosaveSettings WithGiven(AutosaveSettings settings, const AutosaveCommand& command,
                           const PolicySet& setByPolicy = {});
