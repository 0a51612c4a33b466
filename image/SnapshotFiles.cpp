#include "SnapshotFiles.h"

#include <new>

#include "BitmapFile.h"
#include "PngFile.h"
#include "RawSnapshotFormat.h"
#include "SnapshotImage.h"
#include "base/FileException.h"
#include "base/ReplacingFile.h"

namespace {

SnapshotFileResult Failed(int code, const std::string& path, const std::string& why) {
    return {code, path + ": " + why};
}

SnapshotFileResult TooLargeForPng(const std::string& path, PictureSize size) {
    const bool empty = size.cx <= 0 || size.cy <= 0;
    return Failed(IMG_BAD_FORMAT, path,
                  "a picture of " + std::to_string(size.cx) + " x " + std::to_string(size.cy) +
                      " can't be stored as PNG" +
                      (empty ? std::string(" (it has no pixels)")
                             : std::string(" (at most 900 MiB of rows, and rows of less than "
                                           "16 MiB); save it as BMP")));
}

// The image record's SaveBitmap turns a write failure into a bare code;
// written through the codec here, the failure keeps the system's words.
int WriteBmp(const CSnapshotImage& image, CFile& file) {
    PictureSize size = {};
    if (image.GetSize(size) != IMG_OK) {
        return IMG_NO_IMAGE;
    }
    WriteBitmapFile(file, image.FileHeader(), image.InfoHeader(), image.Pixels());
    return IMG_OK;
}

int WritePng(const CSnapshotImage& image, CFile& file) {
    PictureSize size = {};
    if (image.GetSize(size) != IMG_OK) {
        return IMG_NO_IMAGE;
    }
    WritePngFile(file, size.cx, size.cy, image.Pixels());
    return IMG_OK;
}

}  // namespace

const char* ExtensionOf(ImageFileFormat format) {
    return format == ImageFileFormat::png ? "png" : "bmp";
}

SnapshotFileResult LoadRawSnapshot(CSnapshotImage& image, CFile& file, const std::string& path) {
    try {
        const RawFileCheck check = CheckRawSnapshotFile(file);
        if (check.refusal != RawRefusal::none) {
            return Failed(IMG_BAD_FORMAT, path, DescribeRawRefusal(check.refusal));
        }
    } catch (const CFileException& e) {
        return {IMG_READ_ERROR, e.what()};
    }
    const int loaded = image.LoadRaw(file);
    if (loaded != IMG_OK) {
        return Failed(loaded, path, DescribeImageResult(loaded));
    }
    return {};
}

SnapshotFileResult CheckSnapshotFitsFormat(CFile& raw, ImageFileFormat format,
                                           const std::string& path) {
    if (format != ImageFileFormat::png) {
        return {};
    }
    try {
        const RawFileCheck check = CheckRawSnapshotFile(raw);
        const PictureSize size = check.plan.picture;
        if (check.refusal == RawRefusal::none && !FitsPng(size.cx, size.cy)) {
            return TooLargeForPng(path, size);
        }
    } catch (const CFileException&) {
        // Loading reads the header again and says what failed.
    }
    return {};
}

SnapshotFileResult WriteSnapshot(const CSnapshotImage& image, CFile& file, ImageFileFormat format,
                                 const std::string& path) {
    PictureSize size = {};
    if (format == ImageFileFormat::png && image.GetSize(size) == IMG_OK &&
        !FitsPng(size.cx, size.cy)) {
        return TooLargeForPng(path, size);
    }
    try {
        const int written =
            format == ImageFileFormat::png ? WritePng(image, file) : WriteBmp(image, file);
        if (written != IMG_OK) {
            return Failed(written, path, DescribeImageResult(written));
        }
    } catch (const CFileException& e) {
        return {IMG_WRITE_ERROR, e.what()};
    } catch (const std::bad_alloc&) {
        return Failed(IMG_NO_MEMORY, path, DescribeImageResult(IMG_NO_MEMORY));
    }
    return {};
}

SnapshotFileResult SaveSnapshotFile(const CSnapshotImage& image, const std::string& path,
                                    ImageFileFormat format) {
    try {
        CReplacingFile file(path);
        SnapshotFileResult written = WriteSnapshot(image, file, format, path);
        if (!written.Ok()) {
            return written;
        }
        file.Commit();
    } catch (const CFileException& e) {
        return {IMG_WRITE_ERROR, e.what()};
    }
    return {};
}
