#pragma once

// Loading the driver's raw snapshot file into a picture and saving a picture
// as a BMP file: the one way the viewer, kelvaro-raw and any client do
// either, so that they all give the same bytes.

#include <string>

#include "ImageResult.h"

class CFile;
class CSnapshotImage;

// IMG_OK, or the failure and why, in words that start with the file's path.
struct SnapshotFileResult {
    int code = IMG_OK;
    std::string reason;

    bool Ok() const { return code == IMG_OK; }
};

// Loads the raw snapshot file open in `file`, named `path` in the reason. A
// file whose header is refused gives IMG_BAD_FORMAT and the refusal; the
// picture is then left as it was.
SnapshotFileResult LoadRawSnapshot(CSnapshotImage& image, CFile& file, const std::string& path);

// Writes the picture as a BMP file at `path`. What was there is replaced
// only once the whole file is written; on any failure it is left as it was.
SnapshotFileResult SaveSnapshotBitmap(const CSnapshotImage& image, const std::string& path);
