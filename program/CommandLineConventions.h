#pragma once

// What every Kelvaro command-line program answers the same way: its exit
// codes, its usage and a usage error.

#include <cstdio>
#include <string>

constexpr int kExitOk = 0;
// A file, a key or the system refused what was asked.
constexpr int kExitFailed = 1;
// The command line doesn't fit the program's usage.
constexpr int kExitUsage = 2;

// Asked for, the usage goes to standard output and the program succeeds.
inline int AnswerHelp(const char* usage) {
    std::fputs(usage, stdout);
    return kExitOk;
}

// A command line that doesn't fit: the problem in one line, then where
// the usage is, both on standard error. `program` may name a command too
// ("kelvaro-raw convert").
inline int RefuseUsage(const std::string& program, const std::string& problem) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program.c_str(), problem.c_str(),
                 program.c_str());
    return kExitUsage;
}
