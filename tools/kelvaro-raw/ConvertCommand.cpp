#include "CommandLine.h"
#include "framework/DiskFile.h"
#include "image/SnapshotFiles.h"
#include "image/SnapshotImage.h"

const char kConvertUsage[] =
    "usage: kelvaro-raw convert FILE.raw OUT.bmp\n"
    "\n"
    "Writes the snapshot in FILE.raw as the BMP file that the viewer's\n"
    "File > Save As writes for it. OUT.bmp is replaced only when the whole\n"
    "BMP has been written; on any failure it is left as it was.\n"
    "Exit 0 on success, 1 when the file is refused or OUT can't be written.\n";

int RunConvert(const Arguments& args) {
    ExpectPositional(args, 2);
    const std::string& input = args[0];
    const std::string& output = args[1];

    CDiskFile file(input, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
    // The viewer's image starts at 640 x 480 too; its first load grows it.
    CSnapshotImage image({640, 480});
    const SnapshotFileResult loaded = LoadRawSnapshot(image, file, input);
    if (!loaded.Ok()) {
        throw std::runtime_error(loaded.reason);
    }
    file.Close();
    const SnapshotFileResult saved = SaveSnapshotBitmap(image, output);
    if (!saved.Ok()) {
        throw std::runtime_error(saved.reason);
    }
    return kExitOk;
}
