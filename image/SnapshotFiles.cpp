/*
 * Checks, loads and saves snapshot pictures, and turns refusals, image codes and caught exceptions
 * into a code with a reason in words. A load plans the raw header first and hands the file to the
 * image only when the plan is accepted. A save goes from SaveSnapshotFile through WriteSnapshot,
 * which checks the size against the format, to the codec for BMP, PNG or JPEG. The codecs signal
 * failure by exception, and WriteSnapshot is where those become results. Nothing is kept between
 * calls.
 */
#include "SnapshotFiles.h"

#include <new>

#include "BitmapFile.h"
#include "JpegFile.h"
#include "PngFile.h"
#include "RawSnapshotFormat.h"
#include "SnapshotImage.h"
#include "base/FileException.h"
#include "base/ReplacingFile.h"

namespace {

// A `path` of "" names no file: the reason is the why alone.
SnapshotFileResult Failed(int code, const std::string& path, const std::string& why) {
    return {code, path.empty() ? why : path + ": " + why};
}

SnapshotFileResult TooLargeForPng(const std::string& path, PictureSize size) {
    // Zero or negative sides get their own wording: 0 x 480 is reported as having no pixels, not
    // as too large.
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
    // The size itself isn't used here; GetSize serves as the test that the image holds a valid
    // picture before its headers and pixels are read.
    PictureSize size = {};
    if (image.GetSize(size) != IMG_OK) {
        return IMG_NO_IMAGE;
    }
    WriteBitmapFile(file, image.FileHeader(), image.InfoHeader(), image.Pixels());
    return IMG_OK;
}

int WriteEncoded(const CSnapshotImage& image, CFile& file, ImageFileType type,
                 const PictureFacts& facts) {
    PictureSize size = {};
    if (image.GetSize(size) != IMG_OK) {
        return IMG_NO_IMAGE;
    }
    // Everything that isn't PNG is encoded as JPEG, so a BMP must be sent to WriteBmp before this
    // point, as WriteSnapshot does.
    if (type.format == ImageFileFormat::png) {
        WritePngFile(file, size.cx, size.cy, image.Pixels(), facts);
    } else {
        WriteJpegFile(file, size.cx, size.cy, image.Pixels(), type.jpegQuality, facts);
    }
    return IMG_OK;
}

SnapshotFileResult TooLargeForJpeg(const std::string& path, PictureSize size) {
    return Failed(IMG_BAD_FORMAT, path,
                  "a picture of " + std::to_string(size.cx) + " x " + std::to_string(size.cy) +
                      " can't be stored as JPEG (at most 65535 on a side, and less than 2 GiB "
                      "of pixels); save it as BMP");
}

std::string LowerCase(std::string text) {
    for (char& c : text) {
        // Only A to Z change, whatever the locale; other bytes, such as those of UTF-8 letters,
        // pass through as they are.
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return text;
}

}  // namespace

const char* ExtensionOf(ImageFileFormat format) {
    switch (format) {
        case ImageFileFormat::png:
            return "png";
        case ImageFileFormat::jpg:
            return "jpg";
        default:
            return "bmp";
    }
}

std::optional<ImageFileFormat> FormatOfFileName(const std::string& name) {
    // Searching for separators along with the dot keeps a dot in a folder name from counting:
    // "shots.png/photo" stops at the slash and gives nothing, while "a.b.PNG" gives png.
    const size_t dot = name.find_last_of("./\\");
    if (dot == std::string::npos || name[dot] != '.') {
        return std::nullopt;
    }
    const std::string extension = LowerCase(name.substr(dot + 1));
    if (extension == "bmp") {
        return ImageFileFormat::bmp;
    }
    if (extension == "png") {
        return ImageFileFormat::png;
    }
    // Both spellings give the same value, so ExtensionOf turns a name's "jpeg" into "jpg".
    if (extension == "jpg" || extension == "jpeg") {
        return ImageFileFormat::jpg;
    }
    return std::nullopt;
}

SnapshotFileResult CheckSizeFitsFormat(PictureSize size, ImageFileFormat format,
                                       const std::string& path) {
    // BMP matches neither test and passes at any size.
    if (format == ImageFileFormat::png && !FitsPng(size.cx, size.cy)) {
        return TooLargeForPng(path, size);
    }
    if (format == ImageFileFormat::jpg && !FitsJpeg(size.cx, size.cy)) {
        return TooLargeForJpeg(path, size);
    }
    return {};
}

SnapshotFileResult LoadRawSnapshot(CSnapshotImage& image, CFile& file, const std::string& path) {
    try {
        // The check runs before the image is touched, so a refused header leaves the old picture
        // in place.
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
    // No size is refused for BMP, so the raw file isn't even read.
    if (format == ImageFileFormat::bmp) {
        return {};
    }
    try {
        const RawFileCheck check = CheckRawSnapshotFile(raw);
        if (check.refusal == RawRefusal::none) {
            // The planned picture is measured, not the payload: a 640 x 480 payload shown at 1280
            // x 960 is checked as 1280 x 960.
            return CheckSizeFitsFormat(check.plan.picture, format, path);
        }
    } catch (const CFileException&) {
        // Loading reads the header again and says what failed.
    }
    return {};
}

SnapshotFileResult WriteSnapshot(const CSnapshotImage& image, CFile& file, ImageFileType type,
                                 const std::string& path, const PictureFacts& facts) {
    PictureSize size = {};
    // An image without a picture skips the size check, as its zero size would be refused as unfit
    // for PNG; the writer below then returns IMG_NO_IMAGE, the real reason.
    if (image.GetSize(size) == IMG_OK) {
        const SnapshotFileResult fits = CheckSizeFitsFormat(size, type.format, path);
        if (!fits.Ok()) {
            return fits;
        }
    }
    try {
        const int written = type.format == ImageFileFormat::bmp
                                ? WriteBmp(image, file)
                                : WriteEncoded(image, file, type, facts);
        if (written != IMG_OK) {
            return Failed(written, path, DescribeImageResult(written));
        }
    } catch (const CFileException& e) {
        return {IMG_WRITE_ERROR, e.what()};
    } catch (const std::bad_alloc&) {
        // Running out of memory while encoding can come after part of the output is written, so
        // the file's contents are of no use after a failure.
        return Failed(IMG_NO_MEMORY, path, DescribeImageResult(IMG_NO_MEMORY));
    }
    return {};
}

SnapshotFileResult SaveSnapshotFile(const CSnapshotImage& image, const std::string& path,
                                    ImageFileType type, const PictureFacts& facts) {
    try {
        CReplacingFile file(path);
        // Write failures come back as a result, not an exception, so the result has to be tested
        // before the commit; the catch below serves the opening and the commit.
        SnapshotFileResult written = WriteSnapshot(image, file, type, path, facts);
        if (!written.Ok()) {
            return written;
        }
        // This is the step that replaces the old file. Every earlier return leaves without it,
        // which is what keeps the previous contents after a failure.
        file.Commit();
    } catch (const CFileException& e) {
        return {IMG_WRITE_ERROR, e.what()};
    }
    return {};
}
