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
        case Reason::kNameNoField:
        case Reason::kNameControlCharacter:
        case Reason::kNameForbiddenCharacter:
        case Reason::kNameEmpty:
        case Reason::kNameEndsInDotOrSpace:
        case Reason::kNameDeviceName:
        case Reason::kNameTooLong:
        case Reason::kNameLeavesFolder:
            return NamePatternWords(refusal);
        // A flag gives its switch's on, and the line names no variable,
        // reaches no disk and stores nothing: none of these arise.
        case Reason::kSwitchNotZeroOrOne:
        case Reason::kFolderVariableNotSet:
        case Reason::kFolderRefusedByWindows:
        case Reason::kPathTooLong:
        case Reason::kStoredAsAnotherKind:
            return "can't be used";
    }
    return {};
}

// The option's value through its setting's parser: given, or refused as a
// usage error naming the option.
void Give(AutosaveCommand& command, const SettingRow& row, const std::string& text) {
    AutosaveSettings checked;
    if (const std::optional<SettingRefusal> refusal = row.parse(text, checked)) {
        throw CLI::ValidationError(row.option, CommandLineWords(*refusal));
    }
    command.given.emplace_back(&row, text);
    if (row.optionForm == OptionForm::kAutostart) {
        command.mode = AutosaveCommand::Mode::kAutostart;
    }
}

// The usage's column of options, and its width.
constexpr size_t kHelpColumn = 24;
constexpr size_t kLineWidth = 79;

// "  --option VALUE  help", each further line of the help under the first.
std::string OptionLines(const std::string& option, const std::string& help) {
    std::string lines = "  " + option;
    lines += lines.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - lines.size(), ' ')
                                             : "\n" + std::string(kHelpColumn, ' ');
    for (const char c : help) {
        lines += c;
        if (c == '\n') {
            lines += std::string(kHelpColumn, ' ');
        }
    }
    return lines + "\n";
}

std::string OptionOf(const SettingRow& row) {
    return std::string(row.option) + (row.optionValue != nullptr ? " " : "") +
           (row.optionValue != nullptr ? row.optionValue : "");
}

// "usage: kelvaro-autosave [--folder DIR] ...", wrapped under its first.
std::string Synopsis() {
    std::string synopsis = "usage: kelvaro-autosave";
    size_t line = synopsis.size();
    for (const SettingRow& row : kSettingRows) {
        if (row.optionForm == OptionForm::kNone) {
            continue;
        }
        const std::string item = "[" + OptionOf(row) + "]";
        if (line + 1 + item.size() > kLineWidth) {
            synopsis += "\n" + std::string(kHelpColumn - 1, ' ');
            line = kHelpColumn - 1;
        }
        synopsis += " " + item;
        line += 1 + item.size();
    }
    return synopsis + "\n";
}

std::string SettingOptionLines() {
    std::string lines;
    for (const SettingRow& row : kSettingRows) {
        if (row.optionForm == OptionForm::kNone) {
            continue;
        }
        std::string help = row.help;
        if (row.optionForm == OptionForm::kValue || row.optionForm == OptionForm::kPath) {
            help += "\n(default: " + row.DefaultInWords() + ")";
        }
        lines += OptionLines(OptionOf(row), help);
    }
    return lines;
}

std::string MakeUsage() {
    return Synopsis() +
           "       kelvaro-autosave --settings | --open-folder | --stop | --help (-h) |\n"
           "                        --version (-V)\n"
           "\n"
           "Saves every snapshot of the camera into a folder, under a name of its\n"
           "time, as PNG, BMP or JPEG.\n"
           "While it runs it is the camera's custom snapshot client: the viewer, which\n"
           "must be running, hands it the snapshots instead of showing them. A snapshot\n"
           "it can't save goes to the viewer. An icon in the notification area shows\n"
           "that it runs; each save shows a short notification, unless --quiet.\n"
           "The settings window and --autostart on store the choices for this user\n"
           "(HKCU\\Software\\Kelvaro); every start reads them, and options given\n"
           "without --autostart apply to that run only.\n" +
           SettingOptionLines() +
           OptionLines("--settings", "opens the settings window (the running one's, if any)") +
           OptionLines("--open-folder",
                       "opens the snapshot folder the settings choose, made\n"
                       "first if it isn't there yet") +
           OptionLines("--stop",
                       "ends the running one, which then gives the snapshots\n"
                       "back to the viewer") +
           OptionLines("--logon-by-policy",
                       "keeps every snapshot only where an administrator's\n"
                       "policy says so (run at every logon by the installer)") +
           "Messages go to the console it was started from and to\n"
           "%LOCALAPPDATA%\\Kelvaro\\autosave.log. Options take their value as --opt V\n"
           "or --opt=V.\n";
}

// Defines the row's option, whose value its row's parser checks.
CLI::Option* DefineSettingOption(CLI::App& tool, const SettingRow& row, AutosaveCommand& command,
                                 const FolderResolver& absolute) {
    switch (row.optionForm) {
        case OptionForm::kNone:
            return nullptr;
        case OptionForm::kFlag:
            return tool.add_flag_callback(row.option,
                                          [&command, &row] { Give(command, row, row.on); });
        case OptionForm::kFlagOff:
            return tool.add_flag_callback(row.option,
                                          [&command, &row] { Give(command, row, row.off); });
        case OptionForm::kPath:
            return tool.add_option_function<std::string>(
                row.option, [&command, &row, absolute](const std::string& v) {
                    Give(command, row, absolute(v));
                });
        case OptionForm::kValue:
        case OptionForm::kAutostart:
            return tool.add_option_function<std::string>(
                row.option, [&command, &row](const std::string& v) { Give(command, row, v); });
    }
    return nullptr;
}

}  // namespace

const char* AutosaveUsage() {
    static const std::string usage = MakeUsage();
    return usage.c_str();
}

void DefineAutosaveOptions(ToolCommandLine& line, AutosaveCommand& command,
                           FolderResolver absolute) {
    using Mode = AutosaveCommand::Mode;
    CLI::App& tool = line.Tool();
    CLI::Option* stop =
        tool.add_flag_callback("--stop", [&command] { command.mode = Mode::kStop; });
    CLI::Option* autostart = nullptr;
    for (const SettingRow& row : kSettingRows) {
        CLI::Option* option = DefineSettingOption(tool, row, command, absolute);
        if (row.optionForm == OptionForm::kAutostart) {
            autostart = option->excludes(stop);
        }
    }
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
                           const PolicySet& setByPolicy) {
    for (const auto& [row, text] : command.given) {
        if (!setByPolicy.Sets(row->setting)) {
            row->parse(text, settings);
        }
    }
    return settings;
}
