#pragma once

// Texts with numbered arguments, as the programs' translated resources hold
// them: "%1 snapshots saved". Only %1 to %9 are arguments, so that a text
// may speak of a name pattern's fields (%Y, %m) as they are.

#include <string>
#include <vector>

// `pattern` with each %1 ... %9 replaced by its argument ("" for one not
// given).
std::string FormatText(const std::string& pattern, const std::vector<std::string>& arguments);

// The argument numbers that `pattern` holds, in ascending order, each once.
std::vector<int> FormatArguments(const std::string& pattern);
