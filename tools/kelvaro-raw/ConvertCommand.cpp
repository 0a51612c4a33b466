/*
 * Turns raw snapshot files into pictures, one input and output pair at a time. RunConvert settles
 * the format of each output first, then hands the pairs in order to ConvertOne, which loads the
 * snapshot into an image of its own and writes it to a file or to standard output. Wrong names
 * leave as UsageError and refused files as other exceptions, so the caller can tell the two apart.
 * The two refusal functions run earlier, while the command line is parsed.
 */
#include <optional>
#include <vector>

#include "CommandLine.h"
#include "base/DiskFile.h"
#include "base/OutputFile.h"
#include "base/StandardOutputFile.h"
#include "image/SnapshotFiles.h"
#include "image/SnapshotImage.h"
#include "program/SoftwareName.h"

const char kConvertUsage[] =
    "usage: kelvaro-raw convert FILE.raw OUT [FILE.raw OUT ...]\n"
    "                           [--format bmp|png|jpg] [--quality N]\n"
    "                           [--taken TIME] [--camera NAME]\n"
    "\n"
    "Writes the snapshot in FILE.raw as a picture file. A BMP is the file that\n"
    "the viewer's File > Save As writes for it, byte for byte; a PNG holds the\n"
    "same pixels; a JPEG is written at --quality N (1 to 100, default 95; at 90\n"
    "and below the colours are stored at half resolution). The format is\n"
    "--format's, or else OUT's extension's (.bmp, .png, .jpg or .jpeg); an OUT\n"
    "with neither, or an extension --format contradicts, is a usage error.\n"
    "OUT \"-\" writes to standard output, BMP unless --format says otherwise.\n"
    "OUT is replaced only when the whole picture has been written; on any\n"
    "failure it is left as it was.\n"
    "With --taken or --camera, a PNG or a JPEG says when and by which camera it\n"
    "was taken, as the auto-saver's pictures do, byte for byte: TIME is local,\n"
    "with its offset (2027-01-04T12:05:09+01:00, or .123 after the seconds),\n"
    "NAME the camera's DriverDesc, printable ASCII. A BMP has no place for them.\n"
    "Further pairs are converted in turn, in one run; the first failure ends it.\n"
    "Exit 0 on success, 1 when the file is refused or OUT can't be written.\n";

namespace {

// Turns a failed result into an exception, so that ConvertOne's steps can stand in a row and the
// first failure skips the rest.
void Check(const SnapshotFileResult& result) {
    if (!result.Ok()) {
        throw std::runtime_error(result.reason);
    }
}

// What OUT gets: --format's format, OUT's extension's, or BMP on standard
// output; a name that says nothing, or says otherwise, is refused.
ImageFileFormat FormatFor(const std::string& output, const std::optional<ImageFileFormat>& given) {
    // A contradiction is looked for first: --format png with out.bmp throws here, so below it the
    // given and the named format agree whenever both exist.
    const std::optional<ImageFileFormat> named = FormatOfFileName(output);
    if (given && named && *given != *named) {
        throw UsageError("--format " + std::string(ExtensionOf(*given)) + " contradicts the name " +
                         output);
    }
    if (given || named) {
        return given ? *given : *named;
    }
    // Reached only when neither --format nor the name decided, so "-" with --format png has
    // already returned PNG.
    if (COutputFile::NamesStandardOutput(output)) {
        return ImageFileFormat::bmp;
    }
    throw UsageError(output +
                     " has no known extension: name it .bmp, .png or .jpg, or give --format "
                     "bmp|png|jpg");
}

void ConvertOne(const std::string& input, const std::string& output, ImageFileType chosen,
                const PictureFacts& facts) {
    CDiskFile file(input, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
    // The viewer's image starts at 640 x 480 too; its first load grows it.
    CSnapshotImage image({640, 480});
    // The chosen format is checked against the file before the load, so a snapshot that doesn't
    // fit it is refused without being decoded.
    Check(CheckSnapshotFitsFormat(file, chosen.format, output));
    Check(LoadRawSnapshot(image, file, input));
    // Closed before any output is opened: the image holds the pixels by now, and the open that
    // denies writers needn't last through the save.
    file.Close();
    if (!COutputFile::NamesStandardOutput(output)) {
        Check(SaveSnapshotFile(image, output, chosen, facts));
        return;
    }
    CStandardOutputFile out;
    Check(WriteSnapshot(image, out, chosen, "standard output", facts));
    // Reached only after a complete write, since Check throws on a failed one.
    out.Close();
}

PictureFacts FactsOf(const ConvertOptions& options) {
    PictureFacts facts;
    // The software's name goes in only along with a time or a camera; with neither option the
    // facts stay at their defaults.
    if (options.taken || !options.camera.empty()) {
        facts.taken = options.taken;
        facts.camera = options.camera;
        facts.software = SoftwareName();
    }
    return facts;
}

}  // namespace

std::string TakenRefusal(const std::string& text) {
    return ReadIsoDateTime(text) ? ""
                                 : "'" + text +
                                       "' is no local time with its offset, such as "
                                       "2027-01-04T12:05:09+01:00";
}

std::string CameraRefusal(const std::string& text) {
    // A name passes only if CameraModelOf gives it back unchanged. The empty name is refused
    // because an empty options.camera means that --camera wasn't given.
    return !text.empty() && CameraModelOf(text) == text
               ? ""
               : "a camera's name is printable ASCII of 1 to " + std::to_string(kLongestFactText) +
                     " characters";
}

int RunConvert(const ConvertOptions& options) {
    const std::vector<std::string>& names = options.names;
    if (names.size() % 2 != 0) {
        throw UsageError("expected pairs of FILE.raw OUT, got " + std::to_string(names.size()) +
                         " name" + (names.size() == 1 ? "" : "s"));
    }
    // Every pair is checked before anything is written.
    std::vector<ImageFileFormat> formats;
    // formats gets one entry per pair, so a bad third name throws before the first picture is
    // written.
    for (size_t i = 0; i < names.size(); i += 2) {
        formats.push_back(FormatFor(names[i + 1], options.format));
    }
    for (size_t i = 0; i < names.size(); i += 2) {
        // i steps over names by two, so i / 2 is the pair's index: names[4] and names[5] use
        // formats[2]. When a pair throws, the pictures of the pairs before it stay written.
        ConvertOne(names[i], names[i + 1], ImageFileType(formats[i / 2], options.quality),
                   FactsOf(options));
    }
    return kExitOk;
}
