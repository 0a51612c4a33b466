#pragma once

// Loading the driver's raw snapshot file into a picture and saving a picture
// as a BMP or PNG file: the one way the viewer, kelvaro-raw and the clients
// do either, so that they all give the same bytes.

#include <string>

#include "ImageResult.h"

class CFile;
class CSnapshotImage;

enum class ImageFileFormat { bmp, png };

// "bmp" or "png": the file name extension, without the dot.
const char* ExtensionOf(ImageFileFormat format);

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

// Refuses, from the raw file's header alone and before anything is loaded,
// a snapshot whose picture the format can't hold (IMG_BAD_FORMAT; `path`,
// the output, named in the reason). A header that is refused for its own
// sake passes here: loading says why.
SnapshotFileResult CheckSnapshotFitsFormat(CFile& raw, ImageFileFormat format,
                                           const std::string& path);

// Writes the picture in the format at the file's position; `path` names the
// file in the reason.
SnapshotFileResult WriteSnapshot(const CSnapshotImage& image, CFile& file, ImageFileFormat format,
                                 const std::string& path);

// Writes the picture as a file at `path`. What was there is replaced only
// once the whole file is written; on any failure it is left as it was.
SnapshotFileResult SaveSnapshotFile(const CSnapshotImage& image, const std::string& path,
                                    ImageFileFormat format);
