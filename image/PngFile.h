#pragma once

// PNG output, through stb's PNG writer and zlib: a picture in the image layout
// (PixelLayout.h: blue, green, red, rows bottom-up, each padded) written as
// an 8-bit RGB PNG without alpha.

#include <cstdint>

class CFile;
struct PictureFacts;

// True when a width x height picture can be stored as PNG: it has pixels,
// and it stays within what the encoder counts in an int (PngFile.cpp).
bool FitsPng(int32_t width, int32_t height);

// Writes the whole PNG at the file's position; the picture must fit. With
// facts (PictureFacts::Any), chunks follow the header, before the first
// IDAT: pHYs (72 pixels an inch, as the BMP's), eXIf (the EXIF of
// ExifWriter.h, PNG's third edition), tIME (the time taken, in UTC), and
// tEXt "Creation Time" (ISO 8601, with the offset) and "Software", for the
// tools that read text chunks only. Raises CFileException when the file
// can't be written and std::bad_alloc when memory runs out.
void WritePngFile(CFile& file, int32_t width, int32_t height, const uint8_t* pixels,
                  const PictureFacts& facts);
