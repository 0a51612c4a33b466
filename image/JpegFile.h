#pragma once

// JPEG output, through stb's baseline JPEG writer: a picture in the image
// layout (PixelLayout.h) written as an 8-bit YCbCr JFIF file. Above quality
// 90 the colours keep their full resolution; at 90 and below stb halves them
// in both directions, and sharp colour edges (a test card's bars) suffer.

#include <cstdint>

class CFile;
struct PictureFacts;

constexpr int kDefaultJpegQuality = 95;
constexpr int kLeastJpegQuality = 1;
constexpr int kMostJpegQuality = 100;

// True when a width x height picture can be stored as JPEG: it has pixels,
// each side fits the format's 16-bit fields, and its RGB bytes stay below
// 2 GiB, which the encoder counts in int.
bool FitsJpeg(int32_t width, int32_t height);

// Writes the whole JPEG at the file's position; the picture must fit and
// the quality lie in 1..100. With facts (PictureFacts::Any), an EXIF APP1
// segment follows the start of the image in the place of stb's JFIF APP0:
// EXIF asks to come first, as JFIF does, and JFIF's segment says nothing
// the EXIF doesn't ("no unit", 1:1). Raises CFileException when the file
// can't be written and std::bad_alloc when memory runs out.
void WriteJpegFile(CFile& file, int32_t width, int32_t height, const uint8_t* pixels, int quality,
                   const PictureFacts& facts);
