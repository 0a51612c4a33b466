#pragma once

#include <string>
#include <vector>

// The arguments as the system holds them, in UTF-8 (CommandLineArguments.h).
std::vector<std::string> CommandLineText(int argc, char** argv);
