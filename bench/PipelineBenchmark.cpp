// The snapshot pipeline against the libraries a user would otherwise reach
// for: libyuv (conversion, bilinear scaling) and FFmpeg's libswscale, on the
// same input in the same run. After the run, each goal's ratio is printed.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "GoalReport.h"
#include "image/CpuFeatures.h"
#include "image/I420Converter.h"
#include "image/SimdLevelOverride.h"
#include "image/SnapshotImage.h"
#include "support/MemoryFile.h"
#include "support/RawFileBuilder.h"

#include <libyuv.h>
#include <libyuv/scale_rgb.h>

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

// Both sizes are even, so a chroma plane is exactly 320 x 240 and the divisions by 2 and 4 below
// lose nothing.
constexpr int kW = 640;
constexpr int kH = 480;

// A camera-like picture: smooth luma, slowly varying chroma.
std::vector<uint8_t> Planes() {
    // One full luma plane and two quarter-size chroma planes, back to back: 307200 + 76800 + 76800
    // = 460800 bytes.
    std::vector<uint8_t> planes(kW * kH * 3 / 2);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // The sum reaches 213 + 239 = 452 in the bottom right corner, so the mask wraps it,
            // there to 196; the ramp has an edge where it passes 255.
            planes[y * kW + x] = static_cast<uint8_t>((x / 3 + y / 2) & 0xFF);
        }
    }
    for (int i = 0; i < kW * kH / 4; ++i) {
        // A chroma row is 320 samples. The first plane rises along the row from 96 to 159; the
        // second falls with the row number from 160 to 101.
        planes[kW * kH + i] = static_cast<uint8_t>(96 + (i % 320) / 5);
        planes[kW * kH * 5 / 4 + i] = static_cast<uint8_t>(160 - (i / 320) / 4);
    }
    return planes;
}

// Built on the first call and kept, so every benchmark reads the same bytes. Callers fetch it
// before their timed loop, which keeps the making of the picture out of the times.
const std::vector<uint8_t>& SharedPlanes() {
    static const std::vector<uint8_t> planes = Planes();
    return planes;
}

// Counts the image's buffer allocations.
class CountingAllocator : public BufferAllocator {
public:
    // Counts requests, including one that the default allocator then fails to serve.
    uint8_t* Allocate(uint32_t bytes) noexcept override {
        ++count;
        return DefaultBufferAllocator().Allocate(bytes);
    }
    void Release(uint8_t* buffer) noexcept override { DefaultBufferAllocator().Release(buffer); }
    int count = 0;
};

// Times a raw file in memory going to a bitmap in memory, at one SIMD level, so no disk access
// enters the figure. The image object lives across iterations, as its buffers are meant to be
// reused.
void EndToEndKelvaro(benchmark::State& state, SimdLevel level) {
    // Checked before the level is forced, so that code for missing instructions is never run; the
    // benchmark shows up as skipped with this message.
    if (!SimdLevelSupported(level)) {
        state.SkipWithError("this CPU lacks the level's instructions");
        return;
    }
    const ScopedSimdLevel chosen(level);
    CountingAllocator allocator;
    CSnapshotImage image({kW, kH}, allocator);
    // The raw file holds a 640 x 480 picture and asks for 1280 x 960 output, the same enlargement
    // the libyuv and swscale rivals do.
    CMemoryFile in(RawFileBuilder::I420(kW, kH, SharedPlanes()).Output(1280, 960).Bytes());
    CMemoryFile out;
    in.Seek(0, CFile::begin);
    image.LoadRaw(in);  // the first snapshot of a size grows the buffers
    // Taken after the warm-up load, so the counter reported at the end covers the timed loop
    // alone; 0 means that no iteration needed a new buffer.
    const int allocationsBefore = allocator.count;
    for (auto _ : state) {
        // Both files are rewound each time: the input to be read again in full, the output to be
        // overwritten from its start instead of growing with every iteration.
        in.Seek(0, CFile::begin);
        out.Seek(0, CFile::begin);
        if (image.LoadRaw(in) != IMG_OK || image.SaveBitmap(out) != IMG_OK) {
            state.SkipWithError("the pipeline failed");
        }
        benchmark::DoNotOptimize(out.Bytes().data());
    }
    state.counters["allocations_after_first"] = allocator.count - allocationsBefore;
}

// Does the work in two passes, conversion at 640 x 480 and then scaling, with both buffers
// allocated outside the timed loop. It writes no bitmap headers, unlike the pipeline it is
// compared with.
void EndToEndLibyuv(benchmark::State& state) {
    const std::vector<uint8_t>& p = SharedPlanes();
    std::vector<uint8_t> rgb(kW * kH * 3);
    std::vector<uint8_t> big(1280 * 960 * 3);
    for (auto _ : state) {
        // The chroma planes start at 307200 and 384000, right behind the luma, with rows half as
        // long. libyuv's RGB24 stores blue first, like swscale's BGR24 below.
        libyuv::I420ToRGB24(p.data(), kW, p.data() + kW * kH, kW / 2, p.data() + kW * kH * 5 / 4,
                            kW / 2, rgb.data(), kW * 3, kW, kH);
        libyuv::RGBScale(rgb.data(), kW * 3, kW, kH, big.data(), 1280 * 3, 1280, 960,
                         libyuv::kFilterBilinear);
        benchmark::DoNotOptimize(big.data());
    }
}

void EndToEndSwscale(benchmark::State& state) {
    const std::vector<uint8_t>& p = SharedPlanes();
    // Made once before the loop, so swscale's setup of its filters and tables isn't part of the
    // measured time.
    SwsContext* context = sws_getContext(kW, kH, AV_PIX_FMT_YUV420P, 1280, 960, AV_PIX_FMT_BGR24,
                                         SWS_BILINEAR, nullptr, nullptr, nullptr);
    std::vector<uint8_t> big(1280 * 960 * 3);
    const uint8_t* src[] = {p.data(), p.data() + kW * kH, p.data() + kW * kH * 5 / 4};
    const int srcStride[] = {kW, kW / 2, kW / 2};
    uint8_t* dst[] = {big.data()};
    const int dstStride[] = {1280 * 3};
    for (auto _ : state) {
        // Hands over the whole picture as one slice: from row 0, all 480 rows.
        sws_scale(context, src, srcStride, 0, kH, dst, dstStride);
        benchmark::DoNotOptimize(big.data());
    }
    sws_freeContext(context);
}

// Conversion alone, without scaling or file handling, to be read against the libyuv benchmark that
// follows on the same planes.
void ConvertKelvaro(benchmark::State& state) {
    const std::vector<uint8_t>& p = SharedPlanes();
    std::vector<uint8_t> rgb(kW * kH * 3);
    for (auto _ : state) {
        ConvertI420ToBgr(p.data(), kW, kH, rgb.data(), kW * 3);
        benchmark::DoNotOptimize(rgb.data());
    }
}

void ConvertLibyuv(benchmark::State& state) {
    const std::vector<uint8_t>& p = SharedPlanes();
    std::vector<uint8_t> rgb(kW * kH * 3);
    for (auto _ : state) {
        libyuv::I420ToRGB24(p.data(), kW, p.data() + kW * kH, kW / 2, p.data() + kW * kH * 5 / 4,
                            kW / 2, rgb.data(), kW * 3, kW, kH);
        benchmark::DoNotOptimize(rgb.data());
    }
}

// The source of the scaling benchmarks. Both scalers get the output of the same converter, so a
// difference in their times can't come from different pixels.
std::vector<uint8_t> VgaBgr() {
    std::vector<uint8_t> rgb(kW * kH * 3);
    ConvertI420ToBgr(SharedPlanes().data(), kW, kH, rgb.data(), kW * 3);
    return rgb;
}

void ScaleKelvaro(benchmark::State& state, int w, int h) {
    const std::vector<uint8_t> src = VgaBgr();
    // Widened before multiplying, so the product is computed in size_t. The registered widths give
    // rows of 2400, 3072 and 3840 bytes, all multiples of four, so rows need no padding.
    std::vector<uint8_t> dst(static_cast<size_t>(w) * h * 3);
    for (auto _ : state) {
        CSnapshotImage::ScaleUp(src.data(), dst.data(), kW, kH, w, h);
        benchmark::DoNotOptimize(dst.data());
    }
}

void ScaleLibyuv(benchmark::State& state, int w, int h) {
    const std::vector<uint8_t> src = VgaBgr();
    std::vector<uint8_t> dst(static_cast<size_t>(w) * h * 3);
    for (auto _ : state) {
        libyuv::RGBScale(src.data(), kW * 3, kW, kH, dst.data(), w * 3, w, h,
                         libyuv::kFilterBilinear);
        benchmark::DoNotOptimize(dst.data());
    }
}

// Copies 3686400 bytes, the size of one 1280 x 960 output, as a yardstick: a pipeline that writes
// that much can hardly be expected to beat a plain copy.
void MemcpyOutput(benchmark::State& state) {
    std::vector<uint8_t> from(1280 * 960 * 3, 7);
    std::vector<uint8_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        // Makes the compiler assume that memory is read here, so it can't drop the copy as a dead
        // store.
        benchmark::ClobberMemory();
    }
}

// Every benchmark also reports its fastest repetition, which the goals read.
void RegisterBenchmarks() {
    // The generic parameter lets plain functions and capturing lambdas be registered the same way.
    const auto add = [](const char* name, auto function) {
        benchmark::RegisterBenchmark(name, function)->ComputeStatistics("min", &Fastest);
    };
    // The level is detected when the benchmark runs, not when it is registered. The next two pin a
    // level, to show what slower CPUs would get.
    add("e2e/kelvaro", [](benchmark::State& s) { EndToEndKelvaro(s, DetectSimdLevel()); });
    add("e2e/kelvaro_sse41", [](benchmark::State& s) { EndToEndKelvaro(s, SimdLevel::sse41); });
    add("e2e/kelvaro_portable",
        [](benchmark::State& s) { EndToEndKelvaro(s, SimdLevel::portable); });
    add("e2e/libyuv", &EndToEndLibyuv);
    add("e2e/swscale", &EndToEndSwscale);
    add("convert/kelvaro", &ConvertKelvaro);
    add("convert/libyuv", &ConvertLibyuv);
    const struct {
        const char* kelvaro;
        const char* libyuv;
        int w, h;
    } sizes[] = {{"scale800/kelvaro", "scale800/libyuv", 800, 600},
                 {"scale1024/kelvaro", "scale1024/libyuv", 1024, 768},
                 {"scale1280/kelvaro", "scale1280/libyuv", 1280, 960}};
    for (const auto& size : sizes) {
        // Copied into locals that the lambdas capture by value: they run from main, long after
        // this loop and its table are gone.
        const int w = size.w;
        const int h = size.h;
        add(size.kelvaro, [w, h](benchmark::State& s) { ScaleKelvaro(s, w, h); });
        add(size.libyuv, [w, h](benchmark::State& s) { ScaleLibyuv(s, w, h); });
    }
    add("floor/memcpy_output", &MemcpyOutput);
}

}  // namespace

// Registration has to come before the run, and the goals after it, since the reporter gathers its
// times while the benchmarks report. Missed goals are only printed; the exit code stays 0.
int main(int argc, char** argv) {
    RegisterBenchmarks();
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintGoals();
    benchmark::Shutdown();
    return 0;
}
