#pragma once

#include <string>

// The folder of the running executable, with its closing backslash: where
// the installer put Kelvaro's other programs.
std::wstring ProgramFolder();
