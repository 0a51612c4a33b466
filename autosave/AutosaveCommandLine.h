#pragma once

// The auto-saver's command line: its usage text and its options.

#include "AutosaveOptions.h"

class ToolCommandLine;

extern const char kAutosaveUsage[];

// Defines the options on `line`, to be parsed into `options`.
void DefineAutosaveOptions(ToolCommandLine& line, AutosaveOptions& options);
