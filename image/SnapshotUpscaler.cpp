// The upscaler's row driver: stretches source rows across with the kernels
// of one level, then blends them down, a row at a time.
#include "SnapshotUpscaler.h"

#include <cstddef>
#include <cstring>

#include "SnapshotImage.h"
#include "UpscaleKernels.h"

namespace {

constexpr int kBytesPerSample = 3;

// Source rows that lie back to back in a buffer.
class BufferRows : public SourceRows {
public:
    BufferRows(const uint8_t* src, int32_t srcW)
        : m_src(src), m_rowBytes(static_cast<size_t>(srcW) * kBytesPerSample) {}
    const uint8_t* Row(int32_t r) override { return m_src + r * m_rowBytes; }

private:
    const uint8_t* m_src;
    size_t m_rowBytes;
};

// Doubles the last kDoublingStep source pixels of a line from a copy whose
// padding repeats the last pixel: its mean with itself is that pixel, the
// last output of the plain loop. The kernel may read past the line; here
// it reads the padding.
void DoubleTail(const uint8_t* in, uint8_t* out, int32_t nIn, DoubleKernel kernel) {
    constexpr int32_t kTailBytes = kDoublingStep * kBytesPerSample;
    uint8_t padded[kTailBytes + kDoublingReadsPast] = {};
    const uint8_t* tail = in + (nIn - kDoublingStep) * kBytesPerSample;
    std::memcpy(padded, tail, kTailBytes);
    std::memcpy(padded + kTailBytes, tail + kTailBytes - kBytesPerSample, kBytesPerSample);
    kernel(padded, out + 2 * (nIn - kDoublingStep) * kBytesPerSample, kDoublingStep);
}

// Stretches source rows across: with vector kernels, the doubling kernel
// and the plan's groups where they fit; at the portable level, whole periods
// of the plain loop, which the compiler unrolls per ratio and which outrun
// the plan's generic twin. The taps make the rest of the line.
class RowStretcher {
public:
    RowStretcher(const UpscaleKernelSet& kernels, const ScaleTap* taps, int32_t srcW, int32_t dstW)
        : m_kernels(kernels), m_taps(taps), m_srcW(srcW), m_dstW(dstW), m_identity(srcW == dstW) {
        if (m_identity) {
            return;
        }
        if (kernels.level != SimdLevel::portable) {
            m_planned = PlannedLineFor(srcW, dstW);
        } else {
            m_periods = StretchPeriodsFor(*FindRatioTable(srcW, dstW));
        }
    }

    void Stretch(const uint8_t* in, uint8_t* out) const {
        if (m_identity) {
            std::memcpy(out, in, static_cast<size_t>(m_dstW) * kBytesPerSample);
            return;
        }
        int32_t i = 0;
        if (m_periods != nullptr) {
            i = m_periods(in, out, m_srcW);
            out += static_cast<size_t>(i) * kBytesPerSample;
        } else if (m_planned != nullptr) {
            m_kernels.doubleRow(in, out, m_planned->doubled);
            if (m_planned->doubledTail > 0) {
                DoubleTail(in, out, m_srcW, m_kernels.doubleRow);
            }
            m_kernels.stretch(in, out, m_planned->plan);
            i = m_planned->grouped;
            out += static_cast<size_t>(i) * kBytesPerSample;
        }
        for (; i < m_dstW; ++i) {
            const ScaleTap& t = m_taps[i];
            const uint8_t* a = in + t.prev * kBytesPerSample;
            const uint8_t* b = in + t.cur * kBytesPerSample;
            for (int k = 0; k < kBytesPerSample; ++k) {
                out[k] = static_cast<uint8_t>((a[k] * t.prevWeight + b[k] * t.curWeight) >> 8);
            }
            out += kBytesPerSample;
        }
    }

    // Whether StretchWithHalfway can run: the kernels double the whole line.
    bool DoublesWithHalfway() const { return m_planned != nullptr && m_planned->doubledTail > 0; }

    // Stretches `in` into `out` and makes `halfway`, the truncated mean of
    // `out` and `below`, in the same pass.
    void StretchWithHalfway(const uint8_t* in, uint8_t* out, const uint8_t* below,
                            uint8_t* halfway) const {
        m_kernels.doubleRowAndHalfway(in, out, below, halfway, m_planned->doubled);
        DoubleTail(in, out, m_srcW, m_kernels.doubleRow);
        const size_t done = static_cast<size_t>(2 * m_planned->doubled) * kBytesPerSample;
        m_kernels.blend(out + done, below + done, halfway + done,
                        static_cast<size_t>(m_dstW) * kBytesPerSample - done, 128, 128);
    }

private:
    const UpscaleKernelSet& m_kernels;
    const ScaleTap* m_taps;
    int32_t m_srcW;
    int32_t m_dstW;
    bool m_identity;  // a line that keeps its length is copied
    const PlannedLine* m_planned = nullptr;
    PeriodsKernel m_periods = nullptr;  // at the portable level
};

// The two most recent stretched source rows: an output row needs source rows
// c - 1 and c, and c only moves one way, so each source row is stretched
// once, when first needed. A row that is also an output row of its own (a
// whole source position, x 256 >> 8) is stretched straight into that output
// row; others go to one of two slots by parity.
class StretchedRows {
public:
    StretchedRows(SourceRows& rows, const RowStretcher& stretcher, size_t rowBytes,
                  const int32_t* homes, uint8_t* dst)
        : m_rows(rows), m_stretcher(stretcher), m_rowBytes(rowBytes), m_homes(homes), m_dst(dst) {}

    const uint8_t* Row(int32_t r) {
        uint8_t* place =
            m_homes[r] >= 0 ? m_dst + m_homes[r] * m_rowBytes : m_buffer + (r & 1) * m_rowBytes;
        if (m_held[r & 1] != r) {
            m_stretcher.Stretch(m_rows.Row(r), place);
            m_held[r & 1] = r;
        }
        return place;
    }

private:
    SourceRows& m_rows;
    const RowStretcher& m_stretcher;
    size_t m_rowBytes;
    const int32_t* m_homes;
    uint8_t* m_dst;
    int32_t m_held[2] = {-1, -1};
    uint8_t m_buffer[2 * kLongestLine * kBytesPerSample];
};

// Both directions doubled: output row 2r is source row r doubled and row
// 2r + 1 the halfway of rows 2r and 2r + 2; the last is the halfway of its
// row with itself, a copy. Each halfway row is made in the pass that
// doubles the row above it; rows are made last first, as ScaleUpRows says
// why.
void DoubleBothWays(SourceRows& rows, const RowStretcher& stretcher, uint8_t* dst, int32_t srcH,
                    size_t rowBytes) {
    uint8_t* last = dst + 2 * static_cast<size_t>(srcH - 1) * rowBytes;
    stretcher.Stretch(rows.Row(srcH - 1), last);
    std::memcpy(last + rowBytes, last, rowBytes);
    for (int32_t r = srcH - 2; r >= 0; --r) {
        uint8_t* out = dst + 2 * static_cast<size_t>(r) * rowBytes;
        stretcher.StretchWithHalfway(rows.Row(r), out, out + 2 * rowBytes, out + rowBytes);
    }
}

}  // namespace

void CSnapshotImage::ScaleUp(const uint8_t* src, uint8_t* dst, int32_t srcW, int32_t srcH,
                             int32_t dstW, int32_t dstH) {
    BufferRows rows(src, srcW);
    ScaleUpRows(rows, dst, srcW, srcH, dstW, dstH);
}

// Output row i blends the stretched source rows c - 1 and c of its phase:
// the same values as stretching all rows across into dst and then every
// column down, computed a row at a time from a two-row cache. Rows are made
// last first: the source is then read from its first row on (the top of an
// I420 payload), and the first rows of dst, which a save or a render reads
// first, are the ones most recently written, still in cache.
void ScaleUpRows(SourceRows& rows, uint8_t* dst, int32_t srcW, int32_t srcH, int32_t dstW,
                 int32_t dstH) {
    if (!CanScaleUp(srcW, srcH, dstW, dstH) || dstW > kLongestLine || dstH > kLongestLine) {
        return;
    }
    const ScaleTap* acrossTaps = LineTapsFor(srcW, dstW).taps;
    const LineTaps& downLine = LineTapsFor(srcH, dstH);
    const ScaleTap* downTaps = downLine.taps;
    const UpscaleKernelSet kernels = UpscaleKernelsFor(ActiveSimdLevel());
    const RowStretcher stretcher(kernels, acrossTaps, srcW, dstW);
    const size_t rowBytes = static_cast<size_t>(dstW) * kBytesPerSample;
    if (dstH == 2 * srcH && stretcher.DoublesWithHalfway()) {
        DoubleBothWays(rows, stretcher, dst, srcH, rowBytes);
        return;
    }
    StretchedRows stretched(rows, stretcher, rowBytes, downLine.homes, dst);
    for (int32_t i = dstH - 1; i >= 0; --i) {
        const ScaleTap& t = downTaps[i];
        uint8_t* out = dst + i * rowBytes;
        if (t.prevWeight == 0) {
            const uint8_t* row = stretched.Row(t.cur);
            if (row != out) {
                std::memcpy(out, row, rowBytes);
            }
        } else {
            const uint8_t* previous = stretched.Row(t.prev);
            kernels.blend(previous, stretched.Row(t.cur), out, rowBytes, t.prevWeight, t.curWeight);
        }
    }
}
