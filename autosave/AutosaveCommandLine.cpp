#include "AutosaveCommandLine.h"

#include <CLI/CLI.hpp>

#include "SettingsTable.h"
#include "program/ToolCommandLine.h"

namespace {

using Reason = SettingRefusal::Reason;

// The command line's words for a refusal, after "--option: ".
std::string CommandLineWords(const SettingRefusal& refusal) {
    switch (refusal.reason) {
        case Reason::kFolderNotFullPath:
            return "'" + refusal.Argument(0) + "' is not a full path such as C:\\Pictures";
        case Reason::kFolderTooLong:
            return "the folder's path has " + refusal.Argument(0) +
                   " characters, and Windows makes folders of at most " + refusal.Argument(1);
        case Reason::kFormatUnknown:
            return "must be png, bmp, jpg or jpeg, not '" + refusal.Argument(0) + "'";
        case Reason::kQualityNotANumber:
            return "'" + refusal.Argument(0) + "' is not a number from 1 to 100";
        case Reason::kQualityOutOfRange:
            return "Value " + refusal.Argument(0) + " not in range 1 to 100";
        case Reason::kSwitchNotOnOrOff:
            return "must be on or off, not '" + refusal.Argument(0) + "'";
        default:
            return NamePatternWords(refusal);
    }
}

// The option's value through its setting's parser: given, or refused as a
// usage error naming the option.
void Give(AutosaveCommand& command, const char* option, const char* setting,
          const std::string& text) {
    const SettingRow& row = SettingRowOf(setting);
    AutosaveSettings checked;
    if (const std::optional<SettingRefusal> refusal = row.parse(text, checked)) {
        throw CLI::ValidationError(option, CommandLineWords(*refusal));
    }
    command.given.emplace_back(&row, text);
}

}  // namespace

const char kAutosaveUsage[] =
    "usage: kelvaro-autosave [--folder DIR] [--format png|bmp|jpg] [--quality N]\n"
    "                        [--name PATTERN] [--quiet] [--also-show] [--autostart on|off]\n"
    "       kelvaro-autosave --settings | --open-folder | --stop | --help (-h) |\n"
    "                        --version (-V)\n"
    "\n"
    "Saves every snapshot of the camera into DIR (default: the Pictures folder's\n"
    "Kelvaro folder) as \"Snapshot YYYY-MM-DD HH-MM-SS.png\", or .bmp with\n"
    "--format bmp (then the same bytes as the viewer's File > Save As), or .jpg\n"
    "with --format jpg at --quality N (1 to 100, default 95). While it runs it\n"
    "is the camera's custom snapshot client: the viewer, which must be running,\n"
    "hands it the snapshots instead of showing them. A snapshot it can't save\n"
    "goes to the viewer. An icon in the notification area shows that it runs;\n"
    "each save shows a short notification, unless --quiet.\n"
    "The settings window and --autostart on store the choices for this user\n"
    "(HKCU\\Software\\Kelvaro); every start reads them, and options given\n"
    "without --autostart apply to that run only.\n"
    "  --folder DIR       a full path, or one relative to the working folder\n"
    "  --name PATTERN     names the files: text and the fields %Y %m %d %H %M %S\n"
    "                     %j (day of the year); default \"Snapshot %Y-%m-%d %H-%M-%S\"\n"
    "  --quiet            notifications for failed saves only\n"
    "  --also-show        the viewer shows each snapshot too\n"
    "  --autostart on     keeps every snapshot from now on, at each logon of this\n"
    "                     user, with the other options given stored as the\n"
    "                     settings; starts it now\n"
    "  --autostart off    stops keeping every snapshot for this user, even where\n"
    "                     the installer's feature would start it at logon\n"
    "  --settings         opens the settings window (the running one's, if any)\n"
    "  --open-folder      opens the snapshot folder the settings choose, made\n"
    "                     first if it isn't there yet\n"
    "  --stop             ends the running one, which then gives the snapshots\n"
    "                     back to the viewer\n"
    "  --logon-by-policy  keeps every snapshot only where an administrator's\n"
    "                     policy says so (run at every logon by the installer)\n"
    "Messages go to the console it was started from and to\n"
    "%LOCALAPPDATA%\\Kelvaro\\autosave.log. Options take their value as --opt V\n"
    "or --opt=V.\n";

void DefineAutosaveOptions(ToolCommandLine& line, AutosaveCommand& command,
                           FolderResolver absolute) {
    using Mode = AutosaveCommand::Mode;
    CLI::App& tool = line.Tool();
    tool.add_option_function<std::string>("--folder", [&command, absolute](const std::string& v) {
        Give(command, "--folder", kFolderSetting, absolute(v));
    });
    tool.add_option_function<std::string>("--format", [&command](const std::string& v) {
        Give(command, "--format", kFormatSetting, v);
    });
    tool.add_option_function<std::string>("--quality", [&command](const std::string& v) {
        Give(command, "--quality", kQualitySetting, v);
    });
    tool.add_option_function<std::string>("--name", [&command](const std::string& v) {
        Give(command, "--name", kNamePatternSetting, v);
    });
    tool.add_flag_callback("--quiet",
                           [&command] { Give(command, "--quiet", kFailuresOnlySetting, "1"); });
    tool.add_flag_callback("--also-show",
                           [&command] { Give(command, "--also-show", kAlsoShowSetting, "1"); });
    CLI::Option* stop =
        tool.add_flag_callback("--stop", [&command] { command.mode = Mode::kStop; });
    CLI::Option* autostart =
        tool.add_option_function<std::string>("--autostart",
                                              [&command](const std::string& v) {
                                                  Give(command, "--autostart", kKeepSetting, v);
                                                  command.mode = Mode::kAutostart;
                                              })
            ->excludes(stop);
    CLI::Option* settings =
        tool.add_flag_callback("--settings", [&command] { command.mode = Mode::kSettings; })
            ->excludes(stop)
            ->excludes(autostart);
    CLI::Option* folder =
        tool.add_flag_callback("--open-folder", [&command] { command.mode = Mode::kOpenFolder; })
            ->excludes(stop)
            ->excludes(autostart)
            ->excludes(settings);
    tool.add_flag_callback("--logon-by-policy", [&command] { command.mode = Mode::kLogonByPolicy; })
        ->excludes(stop)
        ->excludes(autostart)
        ->excludes(settings)
        ->excludes(folder);
}

AutosaveSettings WithGiven(AutosaveSettings settings, const AutosaveCommand& command,
                           const std::set<std::string>& setByPolicy) {
    for (const auto& [row, text] : command.given) {
        if (setByPolicy.count(row->name) == 0) {
            row->parse(text, settings);
        }
    }
    return settings;
}
