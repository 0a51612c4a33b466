#include "SnapshotFiles.h"

#include "RawSnapshotFormat.h"
#include "SnapshotImage.h"
#include "framework/FileException.h"
#include "framework/ReplacingFile.h"

namespace {

SnapshotFileResult Failed(int code, const std::string& path, const char* why) {
    return {code, path + ": " + why};
}

}  // namespace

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

SnapshotFileResult SaveSnapshotBitmap(const CSnapshotImage& image, const std::string& path) {
    try {
        CReplacingFile file(path);
        const int saved = image.SaveBitmap(file);
        if (saved != IMG_OK) {
            return Failed(saved, path, DescribeImageResult(saved));
        }
        file.Commit();
    } catch (const CFileException& e) {
        return {IMG_WRITE_ERROR, e.what()};
    }
    return {};
}
