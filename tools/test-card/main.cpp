// kelvaro-testcard: draws a test card as a 24-bit BMP, for demos and tests.
// Colour bars across the top half, a grey ramp and a colour ramp below, a
// one-pixel grid every 32 pixels and a red corner mark at the top left, so
// flips, channel swaps and scaling steps are easy to see.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "base/OutputFile.h"
#include "image/BitmapFile.h"
#include "image/PixelLayout.h"
#include "program/CommandLineArguments.h"
#include "program/CommandLineConventions.h"

namespace {

const char kUsage[] =
    "usage: kelvaro-testcard OUT.bmp [WIDTH HEIGHT]\n"
    "\n"
    "Draws a test card (default 640 x 480, at most 8192 x 8192) as a 24-bit\n"
    "BMP. OUT.bmp \"-\" writes to standard output.\n"
    "kelvaro-testcard --version shows the version.\n"
    "Exit 0 on success, 1 when OUT can't be written, 2 on a usage error.\n";

struct Bgr {
    uint8_t b, g, r;
};

Bgr CardPixel(int x, int y, int w, int h) {
    static const Bgr kBars[] = {{255, 255, 255}, {0, 255, 255}, {255, 255, 0}, {0, 255, 0},
                                {255, 0, 255},   {0, 0, 255},   {255, 0, 0},   {0, 0, 0}};
    if (x < w / 10 && y < h / 10) {
        return {0, 0, 255};  // top-left corner mark
    }
    if (x % 32 == 0 || y % 32 == 0) {
        return {128, 128, 128};
    }
    if (y < h / 2) {
        return kBars[x * 8 / w];
    }
    const uint8_t ramp = static_cast<uint8_t>(x * 255 / (w > 1 ? w - 1 : 1));
    if (y < h * 3 / 4) {
        return {ramp, ramp, ramp};
    }
    return {static_cast<uint8_t>(255 - ramp), static_cast<uint8_t>(y * 255 / h), ramp};
}

// The card's pixel rows in the image layout: bottom-up, each padded.
std::vector<uint8_t> CardRows(int w, int h) {
    const uint32_t stride = RowStride(w);
    std::vector<uint8_t> rows(ImageSize(w, h), 0);
    for (int row = 0; row < h; ++row) {
        const int y = h - 1 - row;
        uint8_t* out = rows.data() + static_cast<size_t>(row) * stride;
        for (int x = 0; x < w; ++x) {
            const Bgr p = CardPixel(x, y, w, h);
            *out++ = p.b;
            *out++ = p.g;
            *out++ = p.r;
        }
    }
    return rows;
}

int Main(int argc, char** argv) {
    if (AnswerVersion(argc, argv, "kelvaro-testcard")) {
        return kExitOk;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            return AnswerHelp(kUsage);
        }
        if (argv[i][0] == '-' && argv[i][1] != '\0') {
            return RefuseUsage("kelvaro-testcard", std::string("unknown option ") + argv[i]);
        }
    }
    if (argc != 2 && argc != 4) {
        return RefuseUsage("kelvaro-testcard", "expected OUT.bmp, or OUT.bmp WIDTH HEIGHT");
    }
    const int w = argc == 4 ? std::atoi(argv[2]) : 640;
    const int h = argc == 4 ? std::atoi(argv[3]) : 480;
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) {
        return RefuseUsage("kelvaro-testcard", "size must be 1..8192 x 1..8192");
    }
    try {
        const std::vector<uint8_t> rows = CardRows(w, h);
        BmpFileHeader fileHeader;
        BmpInfoHeader infoHeader;
        MakeBitmapHeaders(w, h, fileHeader, infoHeader);
        COutputFile out(argv[1]);
        WriteBitmapFile(out.File(), fileHeader, infoHeader, rows.data());
        out.Commit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvaro-testcard: %s\n", e.what());
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    Utf8Arguments arguments(argc, argv);
    return Main(arguments.Count(), arguments.Argv());
}
