#include <cstdio>

#include "CommandLine.h"
#include "framework/DiskFile.h"
#include "image/RawSnapshotFormat.h"
#include "image/SnapshotImage.h"

const char kInfoUsage[] =
    "usage: kelvaro-raw info FILE.raw\n"
    "\n"
    "Shows the header fields of a raw snapshot file, the picture size it yields\n"
    "and whether it loads, with the reason when it does not.\n"
    "Exit 0 when the file loads, 1 when it does not, 2 on a usage error.\n";

namespace {

const char* FormatName(uint8_t format) {
    switch (format) {
        case RAW_FORMAT_RGB24:
            return "RGB24";
        case RAW_FORMAT_I420:
            return "I420";
        default:
            return "unknown";
    }
}

void PrintHeader(const std::string& path, const RawFileCheck& raw) {
    const RawSnapshotHeader& h = raw.header;
    std::printf("file:         %s (%llu bytes)\n", path.c_str(),
                static_cast<unsigned long long>(raw.fileLength));
    std::printf("headerSize:   %u\n", h.headerSize);
    std::printf("format:       %u (%s)\n", h.format, FormatName(h.format));
    std::printf("width:        %d\n", h.width);
    std::printf("height:       %d\n", h.height);
    std::printf("dataSize:     %u\n", h.dataSize);
    std::printf("outputWidth:  %d\n", h.outputWidth);
    std::printf("outputHeight: %d\n", h.outputHeight);
}

void PrintPicture(const RawLoadPlan& plan) {
    std::printf("picture:      %d x %d", plan.picture.cx, plan.picture.cy);
    if (plan.enlarge) {
        std::printf(" (enlarged from %d x %d)", plan.width, plan.height);
    }
    std::printf("\n");
}

}  // namespace

int RunInfo(const Arguments& args) {
    ExpectPositional(args, 1);
    const std::string& path = args[0];
    CDiskFile file(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
    const RawFileCheck raw = CheckRawSnapshotFile(file);
    PrintHeader(path, raw);
    if (raw.refusal != RawRefusal::none) {
        std::printf("loads:        no (%s)\n", DescribeRawRefusal(raw.refusal));
        return kExitRefused;
    }
    PrintPicture(raw.plan);
    CSnapshotImage image({640, 480});
    const int result = image.LoadRaw(file);
    if (result != IMG_OK) {
        std::printf("loads:        no (%s)\n", DescribeImageResult(result));
        return kExitRefused;
    }
    std::printf("loads:        yes\n");
    return kExitOk;
}
