#include <optional>
#include <vector>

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
    "same pixels. The format is --format's, or else OUT's extension's (.bmp or\n"
    ".png); an OUT with neither, or an extension --format contradicts, is a\n"
    "usage error. OUT \"-\" writes to standard output, BMP unless --format\n"
    "says otherwise.\n"
    "OUT is replaced only when the whole picture has been written; on any\n"
    "failure it is left as it was.\n"
    "Further pairs are converted in turn, in one run; the first failure ends it.\n"
    "Exit 0 on success, 1 when the file is refused or OUT can't be written.\n";

namespace {

// The format OUT's extension names, if any.
std::optional<ImageFileFormat> FormatOfName(const std::string& name) {
    const size_t dot = name.find_last_of("./\\");
    if (dot == std::string::npos || name[dot] != '.') {
        return std::nullopt;
    }
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    if (extension == "bmp") {
        return ImageFileFormat::bmp;
    }
    if (extension == "png") {
        return ImageFileFormat::png;
    }
    return std::nullopt;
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

// What OUT gets: --format's format, OUT's extension's, or BMP on standard
// output; a name that says nothing, or says otherwise, is refused.
ImageFileFormat FormatFor(const std::string& output, const std::optional<ImageFileFormat>& given) {
    const std::optional<ImageFileFormat> named = FormatOfName(output);
    if (given && named && *given != *named) {
        throw UsageError("--format " + std::string(ExtensionOf(*given)) + " contradicts the name " +
                         output);
    }
    if (given || named) {
        return given ? *given : *named;
    }
    if (COutputFile::NamesStandardOutput(output)) {
        return ImageFileFormat::bmp;
    }
    throw UsageError(output +
                     " has no known extension: name it .bmp or .png, or give --format "
                     "bmp|png");
}

void ConvertOne(const std::string& input, const std::string& output, ImageFileFormat chosen) {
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
    std::optional<ImageFileFormat> given;
    if (TakeOption(args, "--format", format, positional)) {
        given = ParseFormat(format);
    }
    ExpectPositional(positional,
                     positional.size() < 2 ? 2 : positional.size() + positional.size() % 2);
    // Every pair is checked before anything is written.
    std::vector<ImageFileFormat> formats;
    for (size_t i = 0; i < positional.size(); i += 2) {
        formats.push_back(FormatFor(positional[i + 1], given));
    }
    for (size_t i = 0; i < positional.size(); i += 2) {
        ConvertOne(positional[i], positional[i + 1], formats[i / 2]);
    }
    return kExitOk;
}
