/*
 * Copies argv's strings unchanged, the program's name at index 0 included.
 */
#include "CommandLineText.h"

std::vector<std::string> CommandLineText(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}
