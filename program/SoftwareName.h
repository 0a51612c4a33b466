#pragma once

// How a picture names the program that made it (EXIF's Software, a PNG's
// "Software" text): the auto-saver and kelvaro-raw alike, so that they write
// the same bytes.

#include <string>

#include "version.h"

inline std::string SoftwareName() {
    return std::string("Kelvaro ") + KELVARO_VERSION_TEXT;
}
