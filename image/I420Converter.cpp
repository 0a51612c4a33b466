// Built with -ffp-contract=off: a fused multiply-add would skip a rounding
// step and change results at the byte boundaries.
#include "I420Converter.h"

#include <cstddef>
#include <cstring>

#include "CpuFeatures.h"
#include "DoublePrecisionScope.h"
#include "I420ConverterKernels.h"
#include "I420Deltas.h"

namespace {

constexpr double kBlueFromU = 1.772;
constexpr double kGreenFromU = 0.34414;
constexpr double kGreenFromV = 0.71414;
constexpr double kRedFromV = 1.402;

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

namespace {

// Chroma samples handled at a time; the deltas live on the stack.
constexpr size_t kChunkSamples = 512;

struct ChunkDeltas {
    int16_t blue[kChunkSamples];
    int16_t green[kChunkSamples];
    int16_t red[kChunkSamples];
    uint16_t exceptions[kChunkSamples];  // samples whose pixels need the doubles
    size_t exceptionCount = 0;

    void Fill(const I420DeltaTables& tables, const uint8_t* u, const uint8_t* v, size_t samples) {
        bool anyException = false;
        for (size_t k = 0; k < samples; ++k) {
            blue[k] = tables.blue[u[k]];
            red[k] = tables.red[v[k]];
            green[k] = tables.green[u[k] * 256 + v[k]];
            anyException |= green[k] == I420DeltaTables::kExceptional;
        }
        exceptionCount = 0;
        if (anyException) {
            CollectExceptions(samples);
        }
    }

    // Rare: the few (U, V) pairs whose green depends on Y.
    void CollectExceptions(size_t samples) {
        for (size_t k = 0; k < samples; ++k) {
            if (green[k] == I420DeltaTables::kExceptional) {
                green[k] = 0;
                exceptions[exceptionCount++] = static_cast<uint16_t>(k);
            }
        }
    }
};

// The vector kernel for the active level, or null for the portable path.
I420PairKernel ChoosePairKernel() {
#if defined(__x86_64__) || defined(__i386__)
    return ForActiveLevel<I420PairKernel>(nullptr, &ConvertPairSse41, &ConvertPairAvx2);
#else
    return nullptr;
#endif
}

// Pixels from `begin` to the end of the pair's rows, a chunk of chroma
// samples at a time.
void ConvertPairFromTables(const I420RowPair& pair, size_t begin) {
    if (begin >= pair.width) {
        return;  // the vector kernel made the whole line
    }
    const I420DeltaTables& tables = DeltaTables();
    ChunkDeltas chunk;
    for (; begin < pair.width; begin += 2 * kChunkSamples) {
        const size_t rest = pair.width - begin;
        const size_t count = rest < 2 * kChunkSamples ? rest : 2 * kChunkSamples;
        const uint8_t* u = pair.u + begin / 2;
        const uint8_t* v = pair.v + begin / 2;
        chunk.Fill(tables, u, v, (count + 1) / 2);
        const RowDeltas deltas = {chunk.blue, chunk.green, chunk.red,
                                  tables.clamped + I420DeltaTables::kClampOffset};
        for (int row = 0; row < pair.rows; ++row) {
            const uint8_t* rowY = pair.luma[row] + begin;
            uint8_t* out = pair.out[row] + 3 * begin;
            ConvertRowFromDeltas(rowY, deltas, count, out);
            for (size_t e = 0; e < chunk.exceptionCount; ++e) {
                const size_t j = 2 * size_t{chunk.exceptions[e]};
                ConvertI420RowPortable(rowY + j, u + j / 2, v + j / 2,
                                       count - j < 2 ? count - j : 2, out + 3 * j);
            }
        }
    }
}

}  // namespace

// A pixel pair at a time: both take the same chroma sample's deltas.
void ConvertRowFromDeltas(const uint8_t* rowY, const RowDeltas& deltas, size_t width,
                          uint8_t* out) {
    for (size_t j = 0; j < width; j += 2, out += 6) {
        const uint8_t* blue = deltas.clamp + deltas.blue[j / 2];
        const uint8_t* green = deltas.clamp + deltas.green[j / 2];
        const uint8_t* red = deltas.clamp + deltas.red[j / 2];
        out[0] = blue[rowY[j]];
        out[1] = green[rowY[j]];
        out[2] = red[rowY[j]];
        if (j + 1 == width) {
            return;  // an odd width ends on half a pair
        }
        out[3] = blue[rowY[j + 1]];
        out[4] = green[rowY[j + 1]];
        out[5] = red[rowY[j + 1]];
    }
}

I420RowConverter::I420RowConverter(const uint8_t* payload, int32_t width, int32_t height)
    : m_payload(payload),
      m_width(width > 0 ? static_cast<size_t>(width) : 0),
      m_height(height > 0 ? static_cast<size_t>(height) : 0),
      m_kernel(ChoosePairKernel()) {}

// Both luma rows of a chroma row share its deltas. The vector kernel makes
// what it can; the table-driven loop makes the rest of the line.
void I420RowConverter::ConvertPair(size_t top, uint8_t* first, uint8_t* second) const {
    [[maybe_unused]] const DoublePrecisionScope precision;
    const size_t w = m_width;
    const size_t h = m_height;
    const size_t chromaRow = (top / 2) * (w / 2);
    const uint8_t* rowY = m_payload + top * w;
    const I420RowPair pair = {{rowY, rowY + w},
                              {first, second},
                              top + 1 < h ? 2 : 1,
                              m_payload + w * h + chromaRow,
                              m_payload + (5 * w * h) / 4 + chromaRow,
                              w};
    const size_t done = m_kernel != nullptr ? m_kernel(pair) : 0;
    ConvertPairFromTables(pair, done);
}

namespace {

// The filler would otherwise carry whatever the buffer held before: heap
// contents or an earlier snapshot's bytes, saved into the BMP.
void ClearRowFiller(uint8_t* pixels, size_t width, size_t height, uint32_t stride) {
    const size_t used = 3 * width;
    if (stride <= used) {
        return;
    }
    for (size_t row = 0; row < height; ++row) {
        std::memset(pixels + row * stride + used, 0, stride - used);
    }
}

}  // namespace

void ConvertI420ToBgr(const uint8_t* payload, int32_t width, int32_t height, uint8_t* pixels,
                      uint32_t stride) {
    if (width <= 0 || height <= 0) {
        return;
    }
    const I420RowConverter converter(payload, width, height);
    const size_t h = static_cast<size_t>(height);
    for (size_t top = 0; top < h; top += 2) {
        uint8_t* first = pixels + (h - 1 - top) * stride;
        uint8_t* second = top + 1 < h ? first - stride : nullptr;
        converter.ConvertPair(top, first, second);
    }
    ClearRowFiller(pixels, static_cast<size_t>(width), h, stride);
}
