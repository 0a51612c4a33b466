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

namespace {

void RejectOptions(const Arguments& args) {
    for (const std::string& arg : args) {
        if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError("unknown option " + arg);
        }
    }
}

}  // namespace

void ExpectPairs(const Arguments& args) {
    RejectOptions(args);
    if (args.empty() || args.size() % 2 != 0) {
        throw UsageError("expected pairs of arguments, got " + std::to_string(args.size()));
    }
}

void ExpectPositional(const Arguments& args, size_t count) {
    RejectOptions(args);
    if (args.size() != count) {
        throw UsageError("expected " + std::to_string(count) + " argument" +
                         (count == 1 ? "" : "s") + ", got " + std::to_string(args.size()));
    }
}

bool TakeOption(const Arguments& args, const std::string& name, std::string& value,
                Arguments& rest) {
    bool found = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.compare(0, name.size() + 1, name + "=") == 0) {
            value = arg.substr(name.size() + 1);
        } else if (arg != name) {
            rest.push_back(arg);
            continue;
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            throw UsageError(name + " needs a value");
        }
        found = true;
    }
    return found;
}

bool TakeFlag(const Arguments& args, const std::string& name, Arguments& rest) {
    bool found = false;
    for (const std::string& arg : args) {
        if (arg == name) {
            found = true;
        } else {
            rest.push_back(arg);
        }
    }
    return found;
}
