// kelvaro-raw: inspects, converts and makes the camera's raw snapshot files.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>

#include "CommandLine.h"
#include "program/CommandLineArguments.h"
#include "program/CommandLineConventions.h"

namespace {

const char kUsage[] =
    "usage: kelvaro-raw COMMAND ARGS...\n"
    "\n"
    "commands:\n"
    "  info FILE.raw [--json]        show the header and whether the file loads\n"
    "  convert FILE.raw OUT          write the snapshot as a BMP (as the viewer\n"
    "                                saves it) or a PNG\n"
    "  pack IN.bmp OUT.raw [--format rgb24|i420] [--output WxH]\n"
    "                                make a raw snapshot file from a 24-bit BMP\n"
    "\n"
    "kelvaro-raw COMMAND --help shows a command's usage; --version the version.\n"
    "exit codes: 0 success, 1 a file was refused or could not be written, 2 usage error\n";

struct Command {
    const char* name;
    int (*run)(const Arguments&);
    const char* usage;
};

const Command kCommands[] = {
    {"info", RunInfo, kInfoUsage},
    {"convert", RunConvert, kConvertUsage},
    {"pack", RunPack, kPackUsage},
};

int RunCommand(const Command& command, const Arguments& args) {
    if (WantsHelp(args)) {
        std::fputs(command.usage, stdout);
        return kExitOk;
    }
    try {
        return command.run(args);
    } catch (const UsageError& e) {
        return RefuseUsage(std::string("kelvaro-raw ") + command.name, e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvaro-raw: %s\n", e.what());
        return kExitFailed;
    }
}

int Main(int argc, char** argv) {
    if (AnswerVersion(argc, argv, "kelvaro-raw")) {
        return kExitOk;
    }
    if (argc < 2) {
        return RefuseUsage("kelvaro-raw", "no command given");
    }
    const char* name = argv[1];
    if (std::strcmp(name, "--help") == 0 || std::strcmp(name, "-h") == 0 ||
        std::strcmp(name, "help") == 0) {
        return AnswerHelp(kUsage);
    }
    const Arguments args(argv + 2, argv + argc);
    for (const Command& command : kCommands) {
        if (std::strcmp(name, command.name) == 0) {
            return RunCommand(command, args);
        }
    }
    return RefuseUsage("kelvaro-raw", std::string("unknown command '") + name + "'");
}

}  // namespace

int main(int argc, char** argv) {
#if defined(SIGPIPE)
    // A reader that went away is a failed write, reported and exited 1, not
    // a silent end by signal.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    Utf8Arguments arguments(argc, argv);
    return Main(arguments.Count(), arguments.Argv());
}
