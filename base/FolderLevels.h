#pragma once

// The levels of a folder's path, from its root down: "C:\a\b" is "C:\",
// "C:\a" and "C:\a\b"; "\\server\share\a" is "\\server\share" and
// "\\server\share\a"; "/tmp/a" is "/", "/tmp" and "/tmp/a". Either
// separator parts them, and empty parts are skipped. A path without a root
// of these kinds has its parts as levels ("a\b": "a", "a\b").

#include <string>
#include <vector>

std::vector<std::string> FolderLevels(const std::string& path);
