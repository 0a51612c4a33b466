#pragma once

// The folders Windows names for the user: where snapshots go by default,
// and a folder given relative to the working folder made full.

#include <string>

// The Pictures folder's Kelvaro folder, or "" when Windows can't name it.
std::string DefaultSnapshotFolder();

// `folder` as a full path, against the current folder; as given when it is
// one already, or when Windows can't make one.
std::string AbsoluteFolder(const std::string& folder);
