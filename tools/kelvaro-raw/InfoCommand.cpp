#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "CommandLine.h"
#include "base/DiskFile.h"
#include "image/RawSnapshotFormat.h"
#include "image/SnapshotFiles.h"
#include "image/SnapshotImage.h"

const char kInfoUsage[] =
    "usage: kelvaro-raw info FILE.raw [--json]\n"
    "\n"
    "Shows the header fields of a raw snapshot file, the picture size it yields\n"
    "and whether it loads. A file that doesn't load also gets its reason on\n"
    "standard error. --json prints the same facts as one JSON object.\n"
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

// What info reports: the header as read, and the load's outcome.
struct InfoReport {
    std::string path;
    RawFileCheck raw;
    bool loads;
    std::string reason;  // why not, when it doesn't load
};

void PrintText(const InfoReport& report) {
    const RawSnapshotHeader& h = report.raw.header;
    std::printf("file:         %s (%llu bytes)\n", report.path.c_str(),
                static_cast<unsigned long long>(report.raw.fileLength));
    std::printf("headerSize:   %u\n", h.headerSize);
    std::printf("format:       %u (%s)\n", h.format, FormatName(h.format));
    std::printf("width:        %d\n", h.width);
    std::printf("height:       %d\n", h.height);
    std::printf("dataSize:     %u\n", h.dataSize);
    std::printf("outputWidth:  %d\n", h.outputWidth);
    std::printf("outputHeight: %d\n", h.outputHeight);
    if (report.raw.refusal == RawRefusal::none) {
        const RawLoadPlan& plan = report.raw.plan;
        std::printf("picture:      %d x %d", plan.picture.cx, plan.picture.cy);
        if (plan.enlarge) {
            std::printf(" (enlarged from %d x %d)", plan.width, plan.height);
        }
        std::printf("\n");
    }
    if (report.loads) {
        std::printf("loads:        yes\n");
    } else {
        std::printf("loads:        no (%s)\n", report.reason.c_str());
    }
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

void PrintJson(const InfoReport& report) {
    const RawSnapshotHeader& h = report.raw.header;
    std::printf("{\"file\": %s, \"fileBytes\": %llu, ", JsonString(report.path).c_str(),
                static_cast<unsigned long long>(report.raw.fileLength));
    std::printf("\"headerSize\": %u, \"format\": %u, \"formatName\": \"%s\", ", h.headerSize,
                h.format, FormatName(h.format));
    std::printf("\"width\": %d, \"height\": %d, \"dataSize\": %u, ", h.width, h.height, h.dataSize);
    std::printf("\"outputWidth\": %d, \"outputHeight\": %d, ", h.outputWidth, h.outputHeight);
    if (report.raw.refusal == RawRefusal::none) {
        const RawLoadPlan& plan = report.raw.plan;
        std::printf("\"picture\": {\"width\": %d, \"height\": %d, \"enlarged\": %s}, ",
                    plan.picture.cx, plan.picture.cy, plan.enlarge ? "true" : "false");
    } else {
        std::printf("\"picture\": null, ");
    }
    std::printf("\"loads\": %s, \"reason\": %s}\n", report.loads ? "true" : "false",
                report.loads ? "null" : JsonString(report.reason).c_str());
}

InfoReport Inspect(const std::string& path) {
    CDiskFile file(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
    InfoReport report = {path, CheckRawSnapshotFile(file), false, {}};
    if (report.raw.refusal != RawRefusal::none) {
        report.reason = DescribeRawRefusal(report.raw.refusal);
        return report;
    }
    CSnapshotImage image({640, 480});
    const int loaded = image.LoadRaw(file);
    report.loads = loaded == IMG_OK;
    if (!report.loads) {
        report.reason = DescribeImageResult(loaded);
    }
    return report;
}

}  // namespace

int RunInfo(const Arguments& args) {
    Arguments positional;
    const bool json = TakeFlag(args, "--json", positional);
    ExpectPositional(positional, 1);
    const InfoReport report = Inspect(positional[0]);
    if (json) {
        PrintJson(report);
    } else {
        PrintText(report);
    }
    // A report that never reached its reader is no success (a full disk, a
    // closed descriptor, a reader that went away).
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "kelvaro-raw: cannot write the report to standard output: %s\n",
                     errno != 0 ? std::strerror(errno) : "write error");
        return kExitFailed;
    }
    if (!report.loads) {
        std::fprintf(stderr, "kelvaro-raw: %s: %s\n", report.path.c_str(), report.reason.c_str());
        return kExitFailed;
    }
    return kExitOk;
}
