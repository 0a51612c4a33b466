#pragma once

// Whether Windows can have a folder, looked at without making anything:
// for an administrator's policy, whose folder is refused at the start, so
// that the next source applies, rather than failing every snapshot.

#include <string>

// Why Windows can't have `folder` (a full path of Windows' names) as a
// folder, in its words: a level of it that is a file, a drive or share that
// isn't there or can't be reached; "" when it is one, or its first missing
// level lies in a folder that is there.
std::string FolderRefusal(const std::string& folder);
