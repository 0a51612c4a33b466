#pragma once

// What a picture file may say about itself besides its pixels: when it was
// taken, by which camera and which program. Empty facts write the pixels
// alone.

#include <optional>
#include <string>

#include "base/FileFacts.h"

struct PictureFacts {
    std::optional<LocalMoment> taken;
    std::string camera;    // EXIF's Model: printable ASCII (CameraModelOf), or ""
    std::string software;  // "Kelvaro 1.1.0", or ""

    bool Any() const { return taken.has_value() || !camera.empty() || !software.empty(); }
};

// EXIF's ASCII holds what the camera's name can be in it: printable ASCII
// of up to kLongestFactText characters. Any other name is left out (""):
// EXIF 2.32's UTF-8 type is read by too few programs, Windows' among them,
// to carry it.
constexpr size_t kLongestFactText = 255;
std::string CameraModelOf(const std::string& driverDesc);
// The same rule for any text of the facts.
bool IsFactText(const std::string& text);

// Whether every field of the moment lies in its range (years 1 to 9999,
// offsets within a day): a moment that doesn't is written nowhere.
bool IsPlausibleMoment(const LocalMoment& moment);
// "2027:01:04 12:05:09", EXIF's form; "2027-01-04T12:05:09+01:00", ISO
// 8601's.
std::string ExifDateTime(const LocalMoment& moment);
std::string IsoDateTime(const LocalMoment& moment);
// "+01:00", "-05:00".
std::string UtcOffsetText(int utcOffsetMinutes);
// The moment in UTC, its offset 0.
LocalMoment InUtc(const LocalMoment& moment);
// Reads ISO 8601's "2027-01-04T12:05:09+01:00", with milliseconds
// (".123") or "Z" if given; nothing for any other text or a moment that
// isn't plausible.
std::optional<LocalMoment> ReadIsoDateTime(const std::string& text);
