#pragma once

// PNG output, through stb's PNG writer and zlib: a picture in the image layout
// (PixelLayout.h: blue, green, red, rows bottom-up, each padded) written as
// an 8-bit RGB PNG without alpha.

#include <cstdint>

class CFile;

// True when a width x height picture can be stored as PNG: it has pixels,
// and it stays within what the encoder counts in an int (PngFile.cpp).
bool FitsPng(int32_t width, int32_t height);

// Writes the whole PNG at the file's position; the picture must fit.
// Raises CFileException when the file can't be written and std::bad_alloc
// when memory runs out.
void WritePngFile(CFile& file, int32_t width, int32_t height, const uint8_t* pixels);
