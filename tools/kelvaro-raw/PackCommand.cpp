/*
 * Turns one picture file into a raw snapshot file and supplies the size parser behind --output.
 * RunPack reads the input whole, decodes it, checks the options against the decoded size and
 * builds the complete output in memory before it opens the destination. Refusals leave as
 * exceptions, so a return value means success.
 */
#include <cstdio>

#include "CommandLine.h"
#include "PictureDecoder.h"
#include "RawPacker.h"
#include "base/DiskFile.h"
#include "base/FileException.h"
#include "base/OutputFile.h"
#include "image/UpscaleRatios.h"

const char kPackUsage[] =
    "usage: kelvaro-raw pack IN OUT.raw [--format rgb24|i420] [--output WxH]\n"
    "\n"
    "Makes a raw snapshot file, as the camera driver writes it, from a PNG, a\n"
    "JPEG or a BMP of any depth (read by stb_image; run-length BMPs are\n"
    "refused, an alpha channel is dropped). OUT.raw \"-\" writes to standard\n"
    "output.\n"
    "  --format   payload format: rgb24 (default) or i420 (even sizes only)\n"
    "  --output   the size a 640 x 480 picture is to be shown at: 640x480\n"
    "             (default) or a width of 640, 800, 1024, 1280 with a height of\n"
    "             480, 600, 768, 960\n"
    "Exit 0 on success, 1 when IN can't be packed or OUT can't be written.\n";

// The trailing %c catches leftovers: "800x600" converts two items and passes on to CanScaleUp,
// while "800x600a" converts three and is refused. On false, width and height may already be
// overwritten, so callers must go by the result.
bool ReadOutputSize(const std::string& text, int32_t& width, int32_t& height) {
    char extra = 0;
    return std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &extra) == 2 &&
           CanScaleUp(kEnlargeableWidth, kEnlargeableHeight, width, height);
}

// Follows the CLI11 validator convention: an empty string accepts the text, anything else is the
// error message.
std::string OutputSizeRefusal(const std::string& text) {
    int32_t width = 0;
    int32_t height = 0;
    if (ReadOutputSize(text, width, height)) {
        return {};
    }
    return "must be WxH with W one of 640, 800, 1024, 1280 and H one of 480, 600, 768, 960, "
           "not '" +
           text + "'";
}

namespace {

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    CDiskFile file(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
    const uint64_t length = file.GetLength();
    constexpr uint64_t kLargestBmp = uint64_t{1} << 31;
    if (length > kLargestBmp) {
        throw CommandFailure(path, "file too large for a snapshot");
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (file.Read(bytes.data(), static_cast<uint32_t>(length)) != length) {
        throw CommandFailure(path, "the file changed while it was read");
    }
    return bytes;
}

}  // namespace

int RunPack(const PackOptions& options) {
    BgrPicture picture;
    try {
        picture = DecodePicture(ReadWholeFile(options.input));
    } catch (const CommandFailure&) {
        // These two handlers must stand before the runtime_error one, so that a failure which
        // already carries its message isn't wrapped a second time.
        throw;
    } catch (const CFileException&) {
        throw;  // names the file already
    } catch (const std::runtime_error& e) {
        throw CommandFailure(options.input, e.what());
    }
    const bool enlargeable =
        picture.width == kEnlargeableWidth && picture.height == kEnlargeableHeight;
    if (options.hasOutputSize && !enlargeable) {
        throw CommandFailure(options.input, "--output applies only to a 640 x 480 picture, not " +
                                                std::to_string(picture.width) + " x " +
                                                std::to_string(picture.height));
    }
    // Each chroma sample covers a 2 x 2 block, so an odd side would leave pixels without a whole
    // block.
    if (options.format == RAW_FORMAT_I420 && (picture.width % 2 != 0 || picture.height % 2 != 0)) {
        throw CommandFailure(options.input, "I420 needs an even width and height, not " +
                                                std::to_string(picture.width) + " x " +
                                                std::to_string(picture.height));
    }
    // Without --output the header repeats the picture's own size: an 800 x 600 picture gets output
    // size 800 x 600.
    const int32_t outputWidth = options.hasOutputSize ? options.outputWidth : picture.width;
    const int32_t outputHeight = options.hasOutputSize ? options.outputHeight : picture.height;
    const std::vector<uint8_t> raw =
        PackRawSnapshot(picture, options.format, outputWidth, outputHeight);

    // Created only once packing has succeeded, so a refused picture never gets as far as the
    // output; Commit is reached only if Write didn't throw.
    COutputFile out(options.output);
    out.File().Write(raw.data(), static_cast<uint32_t>(raw.size()));
    out.Commit();
    return kExitOk;
}
