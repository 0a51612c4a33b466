// PNG size and encoding time on natural 1280 x 960 pictures: stb's own
// deflate, zlib at several levels and row filters, and the encoder Kelvaro
// ships. The pictures are ImageMagick plasma fractals with noise, made at
// each run (the test card compresses to almost nothing and says little).
//   png_bench [PICTURES] [REPETITIONS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <zlib.h>

#include "PngEncoders.h"
#include "image/PixelLayout.h"
#include "image/PictureFacts.h"
#include "image/PngFile.h"
#include "support/MemoryFile.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 960;

// Has ImageMagick write bare RGB bytes to a pipe, with no header to parse. The seed selects the
// picture. A failure ends the program, since a partly filled picture would distort every figure.
std::vector<uint8_t> NaturalPicture(int seed) {
    const std::string command = "convert -seed " + std::to_string(seed) + " -size " +
                                std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                                " plasma:fractal -attenuate 0.15 +noise Gaussian -depth 8 rgb:-";
    std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    FILE* pipe = popen(command.c_str(), "r");
    const size_t read = pipe != nullptr ? std::fread(rgb.data(), 1, rgb.size(), pipe) : 0;
    // The order matters: pclose is reached only with an open pipe, and its status catches a failed
    // command. The length check catches a short read; a full picture is 3686400 bytes.
    if (pipe == nullptr || pclose(pipe) != 0 || read != rgb.size()) {
        std::fprintf(stderr, "png_bench: ImageMagick's convert made no picture (%s)\n",
                     command.c_str());
        std::exit(1);
    }
    return rgb;
}

// The image layout (blue first, rows bottom-up, padded) of RGB rows top-down.
std::vector<uint8_t> ImageLayout(const std::vector<uint8_t>& rgb) {
    const uint32_t stride = RowStride(kWidth);
    // Starts zeroed, so any padding at a row's end has a defined value.
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        const uint8_t* in = rgb.data() + static_cast<size_t>(y) * kWidth * 3;
        // Mirrors the rows: input row 0 lands in row 959 and row 959 in row 0.
        uint8_t* out = pixels.data() + static_cast<size_t>(kHeight - 1 - y) * stride;
        for (int x = 0; x < kWidth * 3; x += 3) {
            out[x] = in[x + 2];
            out[x + 1] = in[x + 1];
            out[x + 2] = in[x];
        }
    }
    return pixels;
}

// The picture's index is passed beside its RGB rows, so that an encoder wanting another layout can
// look up a copy prepared beforehand instead of converting within the measured time.
struct Encoder {
    std::string name;
    std::function<std::vector<uint8_t>(const std::vector<uint8_t>& rgb, size_t picture)> encode;
};

// Times and bytes are all totals over the pictures, so ratios between two results weigh large and
// slow pictures more.
struct Result {
    double fastestMs = 0;  // summed over the pictures
    double medianMs = 0;
    size_t bytes = 0;
};

// Takes the fastest and the median time of each picture separately and then adds them up. Needs at
// least one repetition, which main ensures, as front() on no times would be undefined.
Result Measure(const Encoder& encoder, const std::vector<std::vector<uint8_t>>& pictures,
               int repetitions) {
    Result result;
    for (size_t i = 0; i < pictures.size(); ++i) {
        std::vector<double> times;
        for (int r = 0; r < repetitions; ++r) {
            const auto start = std::chrono::steady_clock::now();
            const std::vector<uint8_t> png = encoder.encode(pictures[i], i);
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
            // The size is counted in the first repetition only; otherwise the total would grow
            // with the number of repetitions.
            result.bytes += r == 0 ? png.size() : 0;
        }
        std::sort(times.begin(), times.end());
        result.fastestMs += times.front();
        // With 5 repetitions this is index 2, the middle one; with 4 it is also index 2, the
        // slower of the two middle times.
        result.medianMs += times[times.size() / 2];
    }
    return result;
}

// Shifted by one because -1 is a valid filter: -1 reads entry 0, "stb's choice", and 4 reads entry
// 5, "paeth". Anything outside -1 to 4 would read beyond the table.
const char* FilterName(int filter) {
    static const char* const names[] = {"stb's choice", "none", "sub", "up", "average", "paeth"};
    return names[filter + 1];
}

}  // namespace

int main(int argc, char** argv) {
    // Text that isn't a number becomes 0 and is raised to 1, so there is always a picture and a
    // time to work with.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<std::vector<uint8_t>> layouts;
    // Both lists grow together, so layouts[i] is the same picture as pictures[i]; the lambda for
    // WritePngFile relies on that.
    for (int seed = 1; seed <= count; ++seed) {
        pictures.push_back(NaturalPicture(seed));
        layouts.push_back(ImageLayout(pictures.back()));
    }
    // The first two positions are fixed: the table's ratios and the goals read results[0] as stb's
    // baseline and results[1] as Kelvaro's encoder. Further encoders belong behind them.
    std::vector<Encoder> encoders = {
        {"stb's own deflate (before)", [](const std::vector<uint8_t>& rgb,
                                          size_t) { return StbDeflatePng(rgb, kWidth, kHeight); }},
        {"Kelvaro's encoder (WritePngFile)",
         [&](const std::vector<uint8_t>&, size_t i) {
             CMemoryFile out;
             WritePngFile(out, kWidth, kHeight, layouts[i].data(), PictureFacts());
             return out.Bytes();
         }},
    };
    const struct {
        int level;
        int strategy;
        const char* name;
    } deflates[] = {{1, Z_DEFAULT_STRATEGY, "zlib 1"},
                    {1, Z_RLE, "zlib 1 rle"},
                    {1, Z_FILTERED, "zlib 1 filtered"},
                    {3, Z_DEFAULT_STRATEGY, "zlib 3"},
                    {6, Z_DEFAULT_STRATEGY, "zlib 6"}};
    for (const auto& deflate : deflates) {
        // Five settings by five filters add 25 encoders, 27 in all. Filter 3, average, is left out
        // of the trial.
        for (int filter : {-1, 0, 1, 2, 4}) {
            encoders.push_back({std::string(deflate.name) + ", " + FilterName(filter),
                                [deflate, filter](const std::vector<uint8_t>& rgb, size_t) {
                                    return ZlibPng(rgb, kWidth, kHeight, deflate.level, filter,
                                                   deflate.strategy);
                                }});
        }
    }
    std::printf("%d natural %d x %d pictures, %d repetitions; times summed over the pictures\n",
                count, kWidth, kHeight, repetitions);
    std::printf("%-36s %12s %12s %10s %8s %8s\n", "encoder", "fastest ms", "median ms", "KB",
                "size", "speed");
    std::vector<Result> results;
    for (const Encoder& encoder : encoders) {
        // Each encoder is measured and printed before the next starts, so the table grows during
        // the run. The baseline comes first and shows 1.000 and 1.00; below 1 is better for size,
        // above 1 for speed.
        results.push_back(Measure(encoder, pictures, repetitions));
        const Result& r = results.back();
        std::printf("%-36s %12.1f %12.1f %10zu %8.3f %8.2f\n", encoder.name.c_str(), r.fastestMs,
                    r.medianMs, r.bytes / 1024,
                    static_cast<double>(r.bytes) / static_cast<double>(results[0].bytes),
                    results[0].fastestMs / r.fastestMs);
    }
    const double size =
        static_cast<double>(results[1].bytes) / static_cast<double>(results[0].bytes);
    // The goal is judged on the fastest times; medians are only shown beside it. If stb took 90 ms
    // and Kelvaro 30, this is 3.00, which just meets it.
    const double speed = results[0].fastestMs / results[1].fastestMs;
    std::printf("\ngoal: Kelvaro's PNGs at most 0.75 x stb's size: %.3f %s\n", size,
                size <= 0.75 ? "met" : "MISSED");
    std::printf("goal: encoding at least 3 x faster than stb's: %.2f (medians %.2f) %s\n", speed,
                results[0].medianMs / results[1].medianMs, speed >= 3 ? "met" : "MISSED");
    // A missed goal changes the printed word, not the exit code.
    return 0;
}
