#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/RawSnapshotFormat.h"
#include "image/SnapshotFiles.h"
#include "program/CommandLineConventions.h"

// A command line that CLI11 accepted but the command can't take (an odd
// number of names, an extension its --format contradicts).
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file the command can't take or make; the message names the file.
class CommandFailure : public std::runtime_error {
public:
    CommandFailure(const std::string& file, const std::string& reason);
};

struct InfoOptions {
    std::string file;
    bool json = false;
};

struct ConvertOptions {
    // FILE.raw OUT, pair after pair.
    std::vector<std::string> names;
    std::optional<ImageFileFormat> format;
    int quality = kDefaultJpegQuality;
    // --taken and --camera: what the pictures say of themselves, as the
    // auto-saver's do; neither writes the pixels alone.
    std::optional<LocalMoment> taken;
    std::string camera;
};

// --taken's and --camera's checks: why the text can't be written, or "".
std::string TakenRefusal(const std::string& text);
std::string CameraRefusal(const std::string& text);

struct PackOptions {
    std::string input;
    std::string output;
    RawSnapshotFormat format = RAW_FORMAT_RGB24;
    bool hasOutputSize = false;
    int32_t outputWidth = 0;
    int32_t outputHeight = 0;
};

// pack's --output: "WxH", when it is a size a 640 x 480 picture can be
// shown at; why not, or "" when it is.
bool ReadOutputSize(const std::string& text, int32_t& width, int32_t& height);
std::string OutputSizeRefusal(const std::string& text);

int RunInfo(const InfoOptions& options);
int RunConvert(const ConvertOptions& options);
int RunPack(const PackOptions& options);

extern const char kInfoUsage[];
extern const char kConvertUsage[];
extern const char kPackUsage[];
