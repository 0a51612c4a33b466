/*
 * Holds the auto-saver's usage text and binds its options to the fields of an AutosaveOptions.
 * Parsing writes only the fields whose options were given, so a caller can fill the struct
 * beforehand, as AdoptRunValueOptions does with the stored settings, and have the command line
 * laid over it. Values are checked during parsing, so a bad one is refused there.
 */
#include "AutosaveCommandLine.h"

#include <CLI/CLI.hpp>

#include "program/ToolCommandLine.h"

// The header's extern declaration gives this constant external linkage; without it, a const at
// namespace scope would be private to this file. The text holds percent signs such as %Y, so it
// must be printed as data and not as a printf format. Its quality range and defaults are written
// out by hand and have to be kept in step with the constants.
const char kAutosaveUsage[] =
    "usage: kelvaro-autosave [--folder DIR] [--format png|bmp|jpg] [--quality N]\n"
    "                        [--name PATTERN] [--quiet] [--also-show] [--autostart on|off]\n"
    "       kelvaro-autosave --settings | --stop | --help (-h) | --version (-V)\n"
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
    "  --stop             ends the running one, which then gives the snapshots\n"
    "                     back to the viewer\n"
    "Messages go to the console it was started from and to\n"
    "%LOCALAPPDATA%\\Kelvaro\\autosave.log. Options take their value as --opt V\n"
    "or --opt=V.\n";

void DefineAutosaveOptions(ToolCommandLine& line, AutosaveOptions& options) {
    CLI::App& tool = line.Tool();
    tool.add_option("--folder", options.folder);
    // The dot turns the word into a bare extension, so \"jpeg\" is looked up as \".jpeg\". The
    // result is dereferenced without a test, which relies on the check below: CLI11 runs it before
    // this function, and only the four listed words pass.
    tool.add_option_function<std::string>("--format",
                                          [&options](const std::string& value) {
                                              options.format = *FormatOfFileName("." + value);
                                          })
        ->check(ToolCommandLine::OneOf({"png", "bmp", "jpg", "jpeg"}));
    tool.add_option("--quality", options.quality)
        ->check(CLI::Range(kLeastJpegQuality, kMostJpegQuality));
    // CLI11 takes an empty string from a validator as acceptance and any other text as the error,
    // which is just what NamePatternRefusal returns.
    tool.add_option("--name", options.name)
        ->check(CLI::Validator([](std::string& pattern) { return NamePatternRefusal(pattern); },
                               "PATTERN"));
    tool.add_flag("--quiet", options.quiet);
    tool.add_flag("--also-show", options.alsoShow);
    CLI::Option* stop = tool.add_flag("--stop", options.stop);
    CLI::Option* autostart = tool.add_option("--autostart", options.autostart)
                                 ->check(ToolCommandLine::OneOf({"on", "off"}))
                                 ->excludes(stop);
    // Showing the window, ending the running one and switching autostart are separate actions, so
    // no two can be given together. The saving options exclude nothing, since --autostart on
    // stores them.
    tool.add_flag("--settings", options.settings)->excludes(stop)->excludes(autostart);
}
