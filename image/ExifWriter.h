#pragma once

// The facts of a picture (PictureFacts.h) as EXIF 2.32's TIFF structure,
// little-endian: what a JPEG's APP1 segment carries after "Exif\0\0" and a
// PNG's eXIf chunk carries as it is.
//
//   IFD0: Model (when there is a camera), Orientation 1, XResolution and
//         YResolution 72, ResolutionUnit inches, Software, DateTime,
//         YCbCrPositioning centred (a JPEG's), and the pointer to the EXIF
//         IFD;
//   EXIF IFD: ExifVersion 0232, DateTimeOriginal, DateTimeDigitized,
//         OffsetTimeOriginal, ComponentsConfiguration YCbCr (a JPEG's),
//         SubSecTimeOriginal (milliseconds), FlashpixVersion 0100,
//         ColorSpace sRGB, PixelXDimension and PixelYDimension.
//
// A JPEG's carries what EXIF requires of a compressed YCbCr picture.
//
// The resolution is the BMP files' 2835 pixels a metre, so that every
// format says the same. A time that isn't plausible and a text that isn't
// printable ASCII of at most 255 characters are left out, so the whole
// stays far below a JPEG segment's 65533 bytes.

#include <cstdint>
#include <vector>

#include "PictureFacts.h"

enum class ExifOf { kJpeg, kPng };
std::vector<uint8_t> ExifTiff(const PictureFacts& facts, int32_t width, int32_t height,
                              ExifOf container);

// The resolution every written picture states: 72 pixels an inch.
constexpr uint32_t kPicturePixelsPerInch = 72;
constexpr uint32_t kPicturePixelsPerMetre = 2835;
