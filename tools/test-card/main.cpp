// kelvaro-testcard: draws the test card as a 24-bit BMP, for demos and tests.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "base/OutputFile.h"
#include "image/BitmapFile.h"
#include "image/TestCard.h"
#include "program/CommandLineArguments.h"
#include "program/CommandLineConventions.h"
#include "program/ToolCommandLine.h"

namespace {

const char kUsage[] =
    "usage: kelvaro-testcard OUT.bmp [WIDTH HEIGHT]\n"
    "\n"
    "Draws a test card (default 640 x 480, at most 8192 x 8192) as a 24-bit\n"
    "BMP. OUT.bmp \"-\" writes to standard output.\n"
    "kelvaro-testcard --help (-h) shows this usage; --version (-V) the version.\n"
    "Exit 0 on success, 1 when OUT can't be written, 2 on a usage error.\n";

int Main(int argc, char** argv) {
    ToolCommandLine line("kelvaro-testcard", kUsage);
    std::string output;
    int w = 640;
    int h = 480;
    CLI::App& tool = line.Tool();
    tool.add_option("OUT.bmp", output)->required();
    // The range check runs inside Parse, so the drawing below only sees sizes from 1 to 8192. At
    // the upper limit the pixels take 8192 * 8192 * 3 = 201326592 bytes, which still fits a 32-bit
    // int.
    CLI::Option* width = tool.add_option("WIDTH", w)->check(CLI::Range(1, 8192));
    CLI::Option* height = tool.add_option("HEIGHT", h)->check(CLI::Range(1, 8192));
    if (const std::optional<int> answered = line.Parse(argc, argv)) {
        return *answered;
    }
    // Positional values fill in order, so "out.bmp 800" gives counts 1 and 0 and is refused rather
    // than drawn as 800 x 480.
    if (width->count() != height->count()) {
        return line.Refuse("expected OUT.bmp, or OUT.bmp WIDTH HEIGHT");
    }
    try {
        const std::vector<uint8_t> rows = TestCardRows(w, h);
        BmpFileHeader fileHeader;
        BmpInfoHeader infoHeader;
        MakeBitmapHeaders(w, h, fileHeader, infoHeader);
        COutputFile out(output);
        WriteBitmapFile(out.File(), fileHeader, infoHeader, rows.data());
        // Commit must stay last: an exception while drawing or writing skips it and ends in the
        // catch below with kExitFailed.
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
