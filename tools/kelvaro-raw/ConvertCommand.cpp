#include "CommandLine.h"
#include "base/DiskFile.h"
#include "base/OutputFile.h"
#include "base/StandardOutputFile.h"
#include "image/SnapshotFiles.h"
#include "image/SnapshotImage.h"

const char kConvertUsage[] =
    "usage: kelvaro-raw convert FILE.raw OUT [FILE.raw OUT ...] [--format bmp|png]\n"
    "\n"
    "Writes the snapshot in FILE.raw as a picture file. A BMP is the file that\n"
    "the viewer's File > Save As writes for it, byte for byte; a PNG holds the\n"
    "same pixels. The format follows OUT's name (.png: PNG, anything else:\n"
    "BMP) unless --format says otherwise. OUT \"-\" writes to standard output.\n"
    "OUT is replaced only when the whole picture has been written; on any\n"
    "failure it is left as it was.\n"
    "Further pairs are converted in turn, in one run; the first failure ends it.\n"
    "Exit 0 on success, 1 when the file is refused or OUT can't be written.\n";

namespace {

bool EndsWithPng(const std::string& name) {
    if (name.size() < 4) {
        return false;
    }
    std::string extension = name.substr(name.size() - 4);
    for (char& c : extension) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return extension == ".png";
}

ImageFileFormat ParseFormat(const std::string& text) {
    if (text == "bmp") {
        return ImageFileFormat::bmp;
    }
    if (text == "png") {
        return ImageFileFormat::png;
    }
    throw UsageError("--format must be bmp or png, not '" + text + "'");
}

void Check(const SnapshotFileResult& result) {
    if (!result.Ok()) {
        throw std::runtime_error(result.reason);
    }
}

}  // namespace

namespace {

void ConvertOne(const std::string& input, const std::string& output, bool formatGiven,
                ImageFileFormat format) {
    const ImageFileFormat chosen = formatGiven           ? format
                                   : EndsWithPng(output) ? ImageFileFormat::png
                                                         : ImageFileFormat::bmp;
    CDiskFile file(input, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
    // The viewer's image starts at 640 x 480 too; its first load grows it.
    CSnapshotImage image({640, 480});
    Check(CheckSnapshotFitsFormat(file, chosen, output));
    Check(LoadRawSnapshot(image, file, input));
    file.Close();
    if (!COutputFile::NamesStandardOutput(output)) {
        Check(SaveSnapshotFile(image, output, chosen));
        return;
    }
    CStandardOutputFile out;
    Check(WriteSnapshot(image, out, chosen, "standard output"));
    out.Close();
}

}  // namespace

int RunConvert(const Arguments& args) {
    Arguments positional;
    std::string format;
    const bool formatGiven = TakeOption(args, "--format", format, positional);
    const ImageFileFormat chosen = formatGiven ? ParseFormat(format) : ImageFileFormat::bmp;
    ExpectPositional(positional,
                     positional.size() < 2 ? 2 : positional.size() + positional.size() % 2);
    for (size_t i = 0; i < positional.size(); i += 2) {
        ConvertOne(positional[i], positional[i + 1], formatGiven, chosen);
    }
    return kExitOk;
}
