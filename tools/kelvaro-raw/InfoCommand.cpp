/*
 * Reports what a raw snapshot file's header says and whether the file really loads. Inspect
 * gathers everything into one InfoReport: it looks for another picture type by its first bytes,
 * checks the header, and tries a full load only when both leave that open. RunInfo hands the
 * report to PrintText or PrintJson, then flushes standard output. The exit code depends on both
 * the load's outcome and the report having been written, with the reason for a failure on standard
 * error.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "base/DiskFile.h"
#include "base/Utf8Text.h"
#include "image/RawSnapshotFormat.h"
#include "image/SnapshotFiles.h"
#include "image/SnapshotImage.h"

const char kInfoUsage[] =
    "usage: kelvaro-raw info FILE.raw [--json]\n"
    "\n"
    "Shows the header fields of a raw snapshot file, the picture size it yields\n"
    "and whether it loads. A file that doesn't load also gets its reason on\n"
    "standard error. --json prints the same facts as one JSON object, in UTF-8;\n"
    "a field past the end of the file is missing (null). A BMP, PNG or JPEG is\n"
    "named as such, with how to make a raw snapshot file of it.\n"
    "Exit 0 when the file loads, 1 when it does not, 2 on a usage error.\n";

namespace {

// Unlisted values need an answer too, since the header of a refused file is printed as well.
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

// Picture files that are often given to info by mistake, by their first
// bytes, with how to make a raw snapshot file of each.
struct Neighbour {
    const char* kind;
    // A std::string for its length: 2, 8 and 3 bytes are compared. The longest must fit the 8-byte
    // buffer in RecognizeNeighbour.
    std::string magic;
    // FILE stands for the inspected path, which Inspect puts in; OUT is left for the reader to
    // choose.
    const char* howToPack;
};

const Neighbour kNeighbours[] = {
    {"BMP", "BM", "kelvaro-raw pack FILE OUT.raw"},
    {"PNG", "\x89PNG\r\n\x1a\n",
     "magick FILE -type TrueColor BMP3:OUT.bmp, then kelvaro-raw pack OUT.bmp OUT.raw"},
    {"JPEG", "\xFF\xD8\xFF",
     "magick FILE -type TrueColor BMP3:OUT.bmp, then kelvaro-raw pack OUT.bmp OUT.raw"},
};

// What info reports: the header as read, and the load's outcome.
struct InfoReport {
    std::string path;
    RawFileCheck raw;
    // Points into kNeighbours, which outlives the report; null when no signature matched.
    const Neighbour* neighbour;  // when the file is another kind of picture
    bool loads;
    std::string reason;  // why not, when it doesn't load
};

// The header fields in file order, each with the byte it ends at: a field
// past the end of the file is missing, not 0.
struct Field {
    const char* name;
    // The offset just past the field's last byte, so it is also the shortest file length that
    // holds the field.
    uint64_t endsAt;
    long long value;
};

std::vector<Field> Fields(const RawSnapshotHeader& h) {
    // PrintJson takes the format by its index, 1, and PrintText by its name; moving or renaming
    // that entry affects them.
    return {{"headerSize", 2, h.headerSize},
            {"format", 3, h.format},
            {"width", 8, h.width},
            {"height", 12, h.height},
            {"dataSize", 16, h.dataSize},
            {"outputWidth", 20, h.outputWidth},
            {"outputHeight", 24, h.outputHeight}};
}

bool Present(const Field& field, const InfoReport& report) {
    // In a file of 10 bytes, width (ending at 8) is present and height (ending at 12) is missing.
    return field.endsAt <= report.raw.fileLength;
}

void PrintText(const InfoReport& report) {
    std::printf("file:         %s (%llu bytes)\n", report.path.c_str(),
                static_cast<unsigned long long>(report.raw.fileLength));
    if (report.neighbour != nullptr) {
        std::printf("kind:         %s picture, not a raw snapshot file\n", report.neighbour->kind);
        std::printf("loads:        no\n");
        return;
    }
    for (const Field& field : Fields(report.raw.header)) {
        // The colon is joined to the name before padding, so that the values line up;
        // "outputHeight:" fills the 13 columns exactly.
        const std::string label = std::string(field.name) + ":";
        if (!Present(field, report)) {
            std::printf("%-13s missing (past the end of the file)\n", label.c_str());
        } else if (std::string(field.name) == "format") {
            std::printf("%-13s %lld (%s)\n", label.c_str(), field.value,
                        FormatName(static_cast<uint8_t>(field.value)));
        } else {
            std::printf("%-13s %lld\n", label.c_str(), field.value);
        }
    }
    // The plan is used only when the header check refused nothing. The load can still fail after
    // that, so a picture size may be followed by "loads: no".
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

// The name as JSON takes it: valid UTF-8 as it is; otherwise with U+FFFD
// for each invalid byte in `path`, and the exact bytes in hex in
// `pathBytes`.
void AddPath(nlohmann::ordered_json& out, const std::string& path) {
    const std::string shown = ValidUtf8(path);
    out["path"] = shown;
    // A difference means that bytes were replaced, so the shown path no longer identifies the file
    // by itself.
    if (shown != path) {
        static const char kHex[] = "0123456789abcdef";
        std::string hex;
        for (const char c : path) {
            // The cast keeps the index in range where char is signed. Byte 0xE9 gives 14 and then
            // 9, written as "e9".
            hex += kHex[static_cast<unsigned char>(c) >> 4];
            hex += kHex[static_cast<unsigned char>(c) & 15];
        }
        out["pathBytes"] = hex;
    }
}

void PrintJson(const InfoReport& report) {
    nlohmann::ordered_json out;
    AddPath(out, report.path);
    out["fileBytes"] = report.raw.fileLength;
    if (report.neighbour != nullptr) {
        out["kind"] = report.neighbour->kind;
    } else {
        out["kind"] = "raw";
        for (const Field& field : Fields(report.raw.header)) {
            // Both branches are made JSON values because the conditional operator needs a common
            // type.
            out[field.name] = Present(field, report) ? nlohmann::ordered_json(field.value)
                                                     : nlohmann::ordered_json(nullptr);
        }
        out["formatName"] = Present(Fields(report.raw.header)[1], report)
                                ? nlohmann::ordered_json(FormatName(report.raw.header.format))
                                : nlohmann::ordered_json(nullptr);
    }
    if (report.neighbour == nullptr && report.raw.refusal == RawRefusal::none) {
        const RawLoadPlan& plan = report.raw.plan;
        out["picture"] = {
            {"width", plan.picture.cx}, {"height", plan.picture.cy}, {"enlarged", plan.enlarge}};
    } else {
        // The key is written even without a picture, so readers find the same member either way.
        out["picture"] = nullptr;
    }
    out["loads"] = report.loads;
    // The reason may contain the path, as Inspect builds it for other picture types, so it needs
    // the same UTF-8 treatment.
    out["reason"] = report.loads ? nlohmann::ordered_json(nullptr)
                                 : nlohmann::ordered_json(ValidUtf8(report.reason));
    // An indent of -1 puts the object on one line, and the replace handler substitutes invalid
    // UTF-8 where dump would otherwise throw.
    std::printf("%s\n", out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

const Neighbour* RecognizeNeighbour(CFile& file) {
    char start[8] = {};
    const uint32_t read = file.Read(start, sizeof start);
    // Rewound so that the header check that follows starts at the first byte again.
    file.Seek(0, CFile::begin);
    for (const Neighbour& neighbour : kNeighbours) {
        // The count read is tested first: in a shorter file the rest of the buffer is only zeros,
        // not file content.
        if (read >= neighbour.magic.size() &&
            std::memcmp(start, neighbour.magic.data(), neighbour.magic.size()) == 0) {
            return &neighbour;
        }
    }
    return nullptr;
}

std::string Replace(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) {
        text.replace(at, what.size(), with);
        // Skips the inserted text, so a path that itself contains "FILE" isn't replaced again
        // without end. `what` must not be empty, since an empty string is found at every position.
        at += with.size();
    }
    return text;
}

InfoReport Inspect(const std::string& path) {
    CDiskFile file(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
    const Neighbour* neighbour = RecognizeNeighbour(file);
    // The raw check runs for other picture types as well, because both printers show the file
    // length it supplies.
    InfoReport report = {path, CheckRawSnapshotFile(file), neighbour, false, {}};
    if (neighbour != nullptr) {
        report.reason = std::string("a ") + neighbour->kind +
                        " picture, not a raw snapshot file; make one with: " +
                        Replace(neighbour->howToPack, "FILE", path);
        return report;
    }
    if (report.raw.refusal != RawRefusal::none) {
        report.reason = DescribeRawRefusal(report.raw.refusal);
        return report;
    }
    CSnapshotImage image({640, 480});
    // A header that passes doesn't prove that the pixel data loads, so the load itself decides the
    // answer.
    const int loaded = image.LoadRaw(file);
    report.loads = loaded == IMG_OK;
    if (!report.loads) {
        report.reason = DescribeImageResult(loaded);
    }
    return report;
}

}  // namespace

int RunInfo(const InfoOptions& options) {
    const InfoReport report = Inspect(options.file);
    if (options.json) {
        PrintJson(report);
    } else {
        PrintText(report);
    }
    // A report that never reached its reader is no success (a full disk, a
    // closed descriptor, a reader that went away).
    errno = 0;
    // The flush brings out errors in text still buffered, and ferror those of earlier writes. This
    // comes before the load's outcome, so a lost report is named as such even for a file that
    // loads.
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
