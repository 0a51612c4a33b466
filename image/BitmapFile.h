#pragma once

// The BMP codec: the one place that turns the two headers (BitmapHeaders.h)
// into file bytes and back, and writes a 24-bit picture as a BMP file. The
// image record's SaveBitmap, the tools and any client write through it.
//
// File layout: 14 bytes of file header and 40 bytes of info header, each
// field little-endian, then the pixel rows bottom-up (top-down when
// biHeight is negative), each padded to a multiple of 4 bytes. A 24-bit
// file has no colour table.

#include <cstdint>
#include <vector>

#include "BitmapHeaders.h"

class CFile;

// The headers of a width x height 24-bit picture with its rows bottom-up,
// in the layout of PixelLayout.h.
void MakeBitmapHeaders(int32_t width, int32_t height, BmpFileHeader& fileHeader,
                       BmpInfoHeader& infoHeader);

void EncodeBitmapHeaders(const BmpFileHeader& fileHeader, const BmpInfoHeader& infoHeader,
                         uint8_t out[kBitmapHeadersBytes]);
// Decodes the first kBitmapHeadersBytes of a file; the caller checks them.
void DecodeBitmapHeaders(const uint8_t bytes[kBitmapHeadersBytes], BmpFileHeader& fileHeader,
                         BmpInfoHeader& infoHeader);

// Writes the headers, then ImageSize(biWidth, biHeight) bytes of `pixels`
// when biHeight is positive, at the file's position. Raises CFileException.
void WriteBitmapFile(CFile& file, const BmpFileHeader& fileHeader, const BmpInfoHeader& infoHeader,
                     const uint8_t* pixels);

// The same picture as a packed DIB, as the clipboard's CF_DIB holds one:
// the file's bytes after its file header (the info header, then the pixel
// rows, when biHeight is positive).
std::vector<uint8_t> PackedDib(const BmpFileHeader& fileHeader, const BmpInfoHeader& infoHeader,
                               const uint8_t* pixels);
