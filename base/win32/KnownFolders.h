#pragma once

// The folders Windows names for the user and the machine (Pictures,
// application data, ProgramData), as the shell knows them: moved or
// redirected folders included, of any length.

#include <windows.h>

// After windows.h: the folders' ids, FOLDERID_Pictures and the rest.
#include <knownfolders.h>

#include <string>

// The folder's path in UTF-8; "" when Windows names none. With
// `evenIfMissing`, the path Windows gives a folder that isn't there (one
// redirected to a drive that is gone), so that what can't be made is named.
std::string KnownFolderPath(const GUID& folder, bool evenIfMissing = false);
