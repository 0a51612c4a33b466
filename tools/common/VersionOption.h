#pragma once

#include <cstdio>
#include <cstring>

#include "version.h"

// True when the program's only argument is --version, which it then answers
// on standard output with the project's one version number.
inline bool AnswerVersion(int argc, char** argv, const char* program) {
    if (argc != 2 || std::strcmp(argv[1], "--version") != 0) {
        return false;
    }
    std::printf("%s %s\n", program, KELVARO_VERSION_TEXT);
    return true;
}
