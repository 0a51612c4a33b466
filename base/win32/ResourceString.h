#pragma once

// A string of this program's resources, as UTF-8, in the user's language as
// Windows' resource loader chooses it: the user's display language, its
// neutral form, then the neutral (English) texts. Windows only.

#include <string>
#include <vector>

// `module` null: the program itself. "" for a string it doesn't hold.
std::string ResourceString(unsigned id, void* module = nullptr);
// The same with %1 ... %9 filled in (FormatText.h).
std::string ResourceText(unsigned id, const std::vector<std::string>& arguments,
                         void* module = nullptr);
