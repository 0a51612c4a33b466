// Built with -ffp-contract=off: a fused multiply-add would skip a rounding
// step and change results at the byte boundaries.
#include "I420Converter.h"

#include <cstddef>

#include "CpuFeatures.h"
#include "I420ConverterKernels.h"

namespace {

constexpr double kBlueFromU = 1.772;
constexpr double kGreenFromU = 0.34414;
constexpr double kGreenFromV = 0.71414;
constexpr double kRedFromV = 1.402;

#if defined(__i386__) && !defined(__SSE2_MATH__)
// The x87 unit computes in 64-bit mantissas by default, which rounds
// differently from IEEE double. Setting its precision control to 53 bits
// makes each operation round exactly as a double does.
class DoublePrecisionScope {
public:
    DoublePrecisionScope() {
        __asm__ volatile("fnstcw %0" : "=m"(m_saved));
        const unsigned short control = static_cast<unsigned short>((m_saved & ~0x0300) | 0x0200);
        __asm__ volatile("fldcw %0" : : "m"(control));
    }
    ~DoublePrecisionScope() { __asm__ volatile("fldcw %0" : : "m"(m_saved)); }
    DoublePrecisionScope(const DoublePrecisionScope&) = delete;
    DoublePrecisionScope& operator=(const DoublePrecisionScope&) = delete;

private:
    unsigned short m_saved;
};
#else
struct DoublePrecisionScope {};
#endif

uint8_t ToByte(double value) {
    if (value > 255.0) {
        return 255;
    }
    if (value < 0.0) {
        return 0;
    }
    return static_cast<uint8_t>(value);
}

}  // namespace

void ConvertI420RowPortable(const uint8_t* rowY, const uint8_t* rowU, const uint8_t* rowV,
                            size_t width, uint8_t* out) {
    for (size_t j = 0; j < width; ++j) {
        const double y = rowY[j];
        const int u = rowU[j / 2] - 128;
        const int v = rowV[j / 2] - 128;
        const double b = y + kBlueFromU * u;
        const double g = (y - kGreenFromU * u) - kGreenFromV * v;
        const double r = y + kRedFromV * v;
        out[0] = ToByte(b);
        out[1] = ToByte(g);
        out[2] = ToByte(r);
        out += 3;
    }
}

void ConvertI420ToBgr(const uint8_t* payload, int32_t width, int32_t height, uint8_t* pixels,
                      uint32_t stride) {
    if (width <= 0 || height <= 0) {
        return;
    }
    [[maybe_unused]] const DoublePrecisionScope precision;
    auto* convertRow = &ConvertI420RowPortable;
#if defined(__x86_64__) || defined(__i386__)
    if (ActiveSimdLevel() == SimdLevel::avx2) {
        convertRow = &ConvertI420RowAvx2;
    }
#endif
    const size_t w = static_cast<size_t>(width);
    const size_t h = static_cast<size_t>(height);
    const uint8_t* planeU = payload + w * h;
    const uint8_t* planeV = payload + (5 * w * h) / 4;
    for (size_t i = 0; i < h; ++i) {
        const size_t chromaRow = (i / 2) * (w / 2);
        convertRow(payload + i * w, planeU + chromaRow, planeV + chromaRow, w,
                   pixels + (h - 1 - i) * stride);
    }
}
