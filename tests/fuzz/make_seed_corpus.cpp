// Writes the fuzzer's seed corpus: one valid raw snapshot file of each kind.
//   make_seed_corpus DIRECTORY
#include <cstdio>
#include <string>
#include <vector>

#include "support/RawFileBuilder.h"

namespace {

// Creates or overwrites one file and reports a failure with its path. A file that could not be
// opened and one written only in part both give false; a partial file stays on disk.
bool Write(const std::string& dir, const char* name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    const bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f) {
        std::fclose(f);
    }
    if (!ok) {
        std::perror(path.c_str());
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seed_corpus DIRECTORY\n");
        return 2;
    }
    const std::string dir = argv[1];
    RawFileBuilder longHeader = RawFileBuilder::Rgb24(6, 5, AsymmetricPicture(6, 5, 1));
    // Changed after building, so that the declared header size differs from the usual 24 bytes: 30
    // here puts the payload later, and 20 below cuts off the last output field.
    longHeader.header.headerSize = 30;
    RawFileBuilder shortHeader = RawFileBuilder::Rgb24(8, 6, AsymmetricPicture(8, 6, 2));
    shortHeader.header.headerSize = 20;
    // The chain stops at the first file that fails, and those after it are not written. I420
    // payloads take width x height x 3 / 2 bytes: 36 for 6 x 4 and 460800 for 640 x 480. For 7 x 5
    // that is no whole number, so I420PayloadBytes gives the length. The files with an output size
    // have 640 x 480 payloads, the size for which the loader enlarges.
    const bool ok =
        Write(dir, "rgb24-6x5", RawFileBuilder::Rgb24(6, 5, AsymmetricPicture(6, 5, 3)).Bytes()) &&
        Write(dir, "rgb24-long-header", longHeader.Bytes()) &&
        Write(dir, "rgb24-short-header", shortHeader.Bytes()) &&
        Write(dir, "i420-6x4", RawFileBuilder::I420(6, 4, RandomBytes(36, 4)).Bytes()) &&
        Write(dir, "i420-7x5",
              RawFileBuilder::I420(7, 5, RandomBytes(I420PayloadBytes(7, 5), 5)).Bytes()) &&
        Write(dir, "rgb24-640x480-to-800x600",
              RawFileBuilder::Rgb24(640, 480, AsymmetricPicture(640, 480, 6))
                  .Output(800, 600)
                  .Bytes()) &&
        Write(dir, "i420-640x480-to-1280x960",
              RawFileBuilder::I420(640, 480, RandomBytes(460800, 7)).Output(1280, 960).Bytes()) &&
        Write(dir, "i420-640x480-to-1024x480",
              RawFileBuilder::I420(640, 480, RandomBytes(460800, 8)).Output(1024, 480).Bytes());
    return ok ? 0 : 1;
}
