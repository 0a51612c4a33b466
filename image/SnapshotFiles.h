#pragma once

// Loading the driver's raw snapshot file into a picture and saving a picture
// as a BMP, PNG or JPEG file: the one way the viewer, kelvaro-raw and the clients
// do either, so that they all give the same bytes.

#include <optional>
#include <string>

#include "ImageResult.h"
#include "JpegFile.h"
#include "PictureFacts.h"
#include "PixelLayout.h"

class CFile;
class CSnapshotImage;

enum class ImageFileFormat { bmp, png, jpg };

// "bmp", "png" or "jpg": the file name extension, without the dot.
const char* ExtensionOf(ImageFileFormat format);

// The format a file name's extension names (.bmp, .png, .jpg or .jpeg, in any
// case), or nothing.
std::optional<ImageFileFormat> FormatOfFileName(const std::string& name);

// How a picture file is written: its format and, for JPEG, the quality
// (JpegFile.h).
struct ImageFileType {
    // A format alone is written at the default quality.
    ImageFileType(ImageFileFormat fileFormat, int quality = kDefaultJpegQuality)
        : format(fileFormat), jpegQuality(quality) {}

    ImageFileFormat format;
    int jpegQuality;
};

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

// Refuses, without writing, a picture of `size` that the format can't hold.
SnapshotFileResult CheckSizeFitsFormat(PictureSize size, ImageFileFormat format,
                                       const std::string& path);

// Writes the picture in the format at the file's position; `path` names the
// file in the reason. PNG and JPEG carry the facts (PngFile.h, JpegFile.h);
// a BMP has no place for them. No facts write the pixels alone.
SnapshotFileResult WriteSnapshot(const CSnapshotImage& image, CFile& file, ImageFileType type,
                                 const std::string& path, const PictureFacts& facts = {});

// Writes the picture as a file at `path`. What was there is replaced only
// once the whole file is written; on any failure it is left as it was.
SnapshotFileResult SaveSnapshotFile(const CSnapshotImage& image, const std::string& path,
                                    ImageFileType type, const PictureFacts& facts = {});
