// kelvaro-raw: inspects, converts and makes the camera's raw snapshot files.
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>

#include "CommandLine.h"
#include "program/CommandLineArguments.h"
#include "program/CommandLineConventions.h"
#include "program/ToolCommandLine.h"

namespace {

const char kUsage[] =
    "usage: kelvaro-raw COMMAND ARGS...\n"
    "\n"
    "commands:\n"
    "  info FILE.raw [--json]        show the header and whether the file loads\n"
    "  convert FILE.raw OUT          write the snapshot as a BMP (as the viewer\n"
    "                                saves it), a PNG or a JPEG\n"
    "  pack IN.bmp OUT.raw [--format rgb24|i420] [--output WxH]\n"
    "                                make a raw snapshot file from a 24-bit BMP\n"
    "\n"
    "kelvaro-raw COMMAND --help (-h) shows a command's usage; --version (-V) the\n"
    "version. Options take their value as --opt V or --opt=V.\n"
    "exit codes: 0 success, 1 a file was refused or could not be written, 2 usage error\n";

// Each command's arguments, declared on its part of the tool's command line.
void DefineInfo(CLI::App& command, InfoOptions& options) {
    command.add_option("FILE.raw", options.file)->required();
    command.add_flag("--json", options.json);
}

// The lambdas here hold a reference to options, so the caller's struct must outlive the parse that
// runs them.
void DefineConvert(CLI::App& command, ConvertOptions& options) {
    command.add_option("names", options.names)->required();
    // The dot makes the value look like an extension, so --format jpeg is read as ".jpeg" by the
    // same function that reads OUT's name, and the two can be compared. The check runs before the
    // lambda and lets only the four listed words through.
    command
        .add_option_function<std::string>(
            "--format",
            [&options](const std::string& text) { options.format = FormatOfFileName("." + text); })
        ->check(ToolCommandLine::OneOf({"bmp", "png", "jpg", "jpeg"}));
    command.add_option("--quality", options.quality)
        ->check(CLI::Range(kLeastJpegQuality, kMostJpegQuality));
    // The text is read twice: TakenRefusal tries it as the check, where an empty answer means
    // accepted, and the lambda then stores the moment.
    command
        .add_option_function<std::string>(
            "--taken",
            [&options](const std::string& text) { options.taken = ReadIsoDateTime(text); })
        ->check(CLI::Validator(TakenRefusal, "TIME"));
    command.add_option("--camera", options.camera)->check(CLI::Validator(CameraRefusal, "NAME"));
}

void DefinePack(CLI::App& command, PackOptions& options) {
    command.add_option("IN", options.input)->required();
    command.add_option("OUT.raw", options.output)->required();
    command
        .add_option_function<std::string>("--format",
                                          [&options](const std::string& text) {
                                              // Anything but "i420" means RGB24 here, which holds
                                              // because the check admits only the two words.
                                              options.format = text == "i420" ? RAW_FORMAT_I420
                                                                              : RAW_FORMAT_RGB24;
                                          })
        ->check(ToolCommandLine::OneOf({"rgb24", "i420"}));
    command
        .add_option_function<std::string>("--output",
                                          [&options](const std::string& text) {
                                              // hasOutputSize stays false without --output, which
                                              // tells an absent size from the 0 x 0 that the
                                              // struct starts with.
                                              options.hasOutputSize = ReadOutputSize(
                                                  text, options.outputWidth, options.outputHeight);
                                          })
        ->check(CLI::Validator(OutputSizeRefusal, "WxH"));
}

// pack is what remains when neither info nor convert was parsed, so this relies on the parse
// having accepted exactly one of the three commands.
int Run(const CLI::App& info, const CLI::App& convert, const InfoOptions& infoOptions,
        const ConvertOptions& convertOptions, const PackOptions& packOptions) {
    if (info.parsed()) {
        return RunInfo(infoOptions);
    }
    return convert.parsed() ? RunConvert(convertOptions) : RunPack(packOptions);
}

// Builds the command line, parses it and runs the chosen command, turning whatever that throws
// into an exit code.
int Main(int argc, char** argv) {
    // "kelvaro-raw help" has always shown the usage too.
    if (argc == 2 && std::strcmp(argv[1], "help") == 0) {
        return AnswerHelp(kUsage);
    }
    ToolCommandLine line("kelvaro-raw", kUsage);
    // All three option structs live here, although one run uses only one of them: the parser's
    // options are bound to them by reference and fill them during Parse.
    InfoOptions info;
    ConvertOptions convert;
    PackOptions pack;
    CLI::App& infoCommand = line.AddCommand("info", kInfoUsage);
    CLI::App& convertCommand = line.AddCommand("convert", kConvertUsage);
    DefineInfo(infoCommand, info);
    DefineConvert(convertCommand, convert);
    DefinePack(line.AddCommand("pack", kPackUsage), pack);
    // A value means that the command line has been dealt with and is the exit code; only without
    // one are the options ready for a command to run.
    if (const std::optional<int> answered = line.Parse(argc, argv)) {
        return *answered;
    }
    // UsageError has to be caught first: it derives from std::runtime_error, so the std::exception
    // handler would otherwise take it and report an odd number of names as a failed file, with
    // exit 1 in place of the usage error's code.
    try {
        return Run(infoCommand, convertCommand, info, convert, pack);
    } catch (const UsageError& e) {
        return line.Refuse(e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvaro-raw: %s\n", e.what());
        return kExitFailed;
    }
}

}  // namespace

int main(int argc, char** argv) {
#if defined(SIGPIPE)
    // A reader that went away is a failed write, reported and exited 1, not
    // a silent end by signal.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    // A named object, so that it lives until Main returns and the argument array taken from it
    // stays usable throughout the parse.
    Utf8Arguments arguments(argc, argv);
    return Main(arguments.Count(), arguments.Argv());
}
