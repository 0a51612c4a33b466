#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "program/CommandLineConventions.h"

// A command line that doesn't fit the command's usage.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file the command can't take or make; the message names the file.
class CommandFailure : public std::runtime_error {
public:
    CommandFailure(const std::string& file, const std::string& reason);
};

using Arguments = std::vector<std::string>;

bool WantsHelp(const Arguments& args);
// Takes "NAME VALUE" or "NAME=VALUE" out of args into value, and the other
// arguments into `rest`; true when the option was given. Fails with
// UsageError when its value is missing.
bool TakeOption(const Arguments& args, const std::string& name, std::string& value,
                Arguments& rest);
// Takes the flag NAME out of args; true when it was there.
bool TakeFlag(const Arguments& args, const std::string& name, Arguments& rest);
// Fails with UsageError unless one or more pairs of positional arguments are
// given.
void ExpectPairs(const Arguments& args);
// Fails with UsageError unless exactly `count` positional arguments are given.
void ExpectPositional(const Arguments& args, size_t count);

int RunInfo(const Arguments& args);
int RunConvert(const Arguments& args);
int RunPack(const Arguments& args);

extern const char kInfoUsage[];
extern const char kConvertUsage[];
extern const char kPackUsage[];
