#pragma once

#include <cstdint>
#include <vector>

#include "PictureDecoder.h"
#include "image/RawSnapshotFormat.h"

// Makes the bytes of a raw snapshot file (24-byte header, then the payload)
// from a picture. outputWidth and outputHeight go into the header as given.
// I420 needs an even width and height; it uses the full-range JFIF forward
// transform, the inverse of the loader's, with 2 x 2 chroma averaging.
std::vector<uint8_t> PackRawSnapshot(const BgrPicture& picture, RawSnapshotFormat format,
                                     int32_t outputWidth, int32_t outputHeight);
