#include "CommandLine.h"

CommandFailure::CommandFailure(const std::string& file, const std::string& reason)
    : std::runtime_error(file + ": " + reason) {}

bool WantsHelp(const Arguments& args) {
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            return true;
        }
    }
    return false;
}

void ExpectPositional(const Arguments& args, size_t count) {
    for (const std::string& arg : args) {
        if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError("unknown option " + arg);
        }
    }
    if (args.size() != count) {
        throw UsageError("expected " + std::to_string(count) + " argument" +
                         (count == 1 ? "" : "s") + ", got " + std::to_string(args.size()));
    }
}
