/*
 * Builds the exception text as the file's name, a colon and the reason.
 */
#include "CommandLine.h"

CommandFailure::CommandFailure(const std::string& file, const std::string& reason)
    : std::runtime_error(file + ": " + reason) {}
