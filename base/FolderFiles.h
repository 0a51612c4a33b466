#pragma once

#include <string>
#include <vector>

// The names of the files directly in a folder (no folders, no paths), in no
// particular order; empty when the folder can't be read.
std::vector<std::string> FilesInFolder(const std::string& folder);
