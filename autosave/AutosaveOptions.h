#pragma once

// What the owner chose for a run of the auto-saver.

#include <string>

#include "SnapshotFileNames.h"
#include "image/SnapshotFiles.h"

struct AutosaveOptions {
    std::string folder;  // empty: the Pictures folder's Kelvaro folder
    ImageFileFormat format = ImageFileFormat::png;
    int quality = kDefaultJpegQuality;
    std::string name = kDefaultNamePattern;
    bool quiet = false;     // notifications for failed saves only
    bool alsoShow = false;  // the viewer shows each snapshot too
    std::string autostart;  // "on", "off", or empty: serve
    bool stop = false;
    bool settings = false;  // open the settings window
};

// The run's saving in words, for its log: "saving png files named ... into
// FOLDER", and whether the viewer shows each snapshot too.
std::string DescribeSaving(const AutosaveOptions& options, const std::string& folder);
