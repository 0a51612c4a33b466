#pragma once

// The user's settings of the auto-saver: where and how each snapshot is
// saved, what is told, and whether every snapshot is kept at each logon.
// Each setting is one row of SettingsTable.h, which reads, checks and
// stores it for every reader.

#include <string>

#include "SnapshotFileNames.h"
#include "image/JpegFile.h"
#include "image/SnapshotFiles.h"

struct AutosaveSettings {
    std::string folder;  // empty: the Pictures folder's Kelvaro folder
    ImageFileFormat format = ImageFileFormat::png;
    int quality = kDefaultJpegQuality;
    std::string name = kDefaultNamePattern;
    bool quiet = false;     // notifications for failed saves only
    bool alsoShow = false;  // the viewer shows each snapshot too
    bool copy = false;      // each snapshot goes to the clipboard too
    bool keep = false;      // every snapshot is kept at each logon
};

// The saving in words, for the log: "saving png files named ... into
// FOLDER", and whether the viewer shows each snapshot too.
std::string DescribeSaving(const AutosaveSettings& settings, const std::string& folder);
