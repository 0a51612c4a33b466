#include "SnapshotUpscaler.h"

#include <climits>
#include <cstddef>
#include <cstring>
#include <utility>

#include "CpuFeatures.h"
#include "RowBlend.h"
#include "RowStretch.h"
#include "SnapshotImage.h"

namespace {

constexpr RatioTable kIdentity = {1, {0}, {256}, {true}};

// 4 source samples per 5 outputs: 640 -> 800, 480 -> 600.
constexpr RatioTable kFiveFourths = {
    5, {0, 51, 102, 154, 205}, {256, 205, 154, 102, 51}, {true, true, true, true, false}};

// 5 source samples per 8 outputs: 640 -> 1024, 480 -> 768.
constexpr RatioTable kEightFifths = {8,
                                     {0, 96, 192, 32, 128, 224, 64, 160},
                                     {256, 160, 64, 224, 128, 32, 192, 96},
                                     {true, true, false, true, true, false, true, false}};

// 1 source sample per 2 outputs: 640 -> 1280, 480 -> 960.
constexpr RatioTable kDouble = {2, {0, 128}, {256, 128}, {true, false}};

constexpr int kBytesPerSample = 3;
constexpr int32_t kLongestLine = 1280;

using StretchKernel = void (*)(const uint8_t*, uint8_t*, const StretchPlan&);
using DoubleKernel = void (*)(const uint8_t*, uint8_t*, int32_t);
using DoubleAndHalfwayKernel = void (*)(const uint8_t*, uint8_t*, const uint8_t*, uint8_t*,
                                        int32_t);
using BlendKernel = void (*)(const uint8_t*, const uint8_t*, uint8_t*, size_t, uint16_t, uint16_t);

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

// How a line is stretched: doubled by its own kernel first where the ratio
// is 2, then the plan's groups, up to output pixel `grouped`.
struct PlannedLine {
    int32_t doubled;      // source pixels doubled where they lie
    int32_t doubledTail;  // then the last source pixels, from a padded copy
    StretchPlan plan;
    int32_t grouped;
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

// A line's taps, and where its source samples are output samples of their
// own (homes[c]: the first output that is sample c itself, or -1).
struct LineTaps {
    ScaleTap taps[kLongestLine];
    int32_t homes[kLongestLine];
};

LineTaps MakeLineTaps(int32_t nIn, int32_t nOut) {
    LineTaps line;
    BuildScaleTaps(*FindRatioTable(nIn, nOut), nIn, nOut, line.taps);
    for (int32_t c = 0; c < nIn; ++c) {
        line.homes[c] = -1;
    }
    for (int32_t i = 0; i < nOut; ++i) {
        const ScaleTap& t = line.taps[i];
        if (t.prevWeight == 0 && line.homes[t.cur] < 0) {
            line.homes[t.cur] = i;
        }
    }
    return line;
}

template <int32_t kIn, int32_t kOut>
const LineTaps& LineTapsOnce() {
    static const LineTaps line = MakeLineTaps(kIn, kOut);
    return line;
}

// Taps depend only on the line lengths, so each supported pair's are made
// once, on first use. The identity's are the same for every length: the
// longest line's serve them all. nIn and nOut must have a table.
const LineTaps& LineTapsFor(int32_t nIn, int32_t nOut) {
    if (nIn == nOut) {
        return LineTapsOnce<kLongestLine, kLongestLine>();
    }
    // Each enlarged length has one source length.
    switch (nOut) {
        case 800:
            return LineTapsOnce<640, 800>();
        case 1024:
            return LineTapsOnce<640, 1024>();
        case 1280:
            return LineTapsOnce<640, 1280>();
        case 600:
            return LineTapsOnce<480, 600>();
        case 768:
            return LineTapsOnce<480, 768>();
        default:
            return LineTapsOnce<480, 960>();
    }
}

PlannedLine PlanLine(int32_t nIn, int32_t nOut) {
    const ScaleTap* taps = LineTapsFor(nIn, nOut).taps;
    PlannedLine line;
    line.doubled = nOut == 2 * nIn ? DoubledSourcePixels(nIn) : 0;
    line.doubledTail = line.doubled > 0 && nIn - line.doubled == kDoublingStep ? kDoublingStep : 0;
    line.grouped = PlanStretch(taps, nIn, nOut, 2 * (line.doubled + line.doubledTail), line.plan);
    return line;
}

template <int32_t kIn, int32_t kOut>
const PlannedLine* PlannedLineOnce() {
    static const PlannedLine line = PlanLine(kIn, kOut);
    return &line;
}

// Plans depend only on the line lengths: the three a picture is stretched
// across are made once, on first use.
const PlannedLine* PlannedLineFor(int32_t nIn, int32_t nOut) {
    if (nIn != 640) {
        return nullptr;
    }
    switch (nOut) {
        case 800:
            return PlannedLineOnce<640, 800>();
        case 1024:
            return PlannedLineOnce<640, 1024>();
        case 1280:
            return PlannedLineOnce<640, 1280>();
    }
    return nullptr;
}

StretchKernel ChooseStretch() {
#if defined(__x86_64__) || defined(__i386__)
    return ForActiveLevel<StretchKernel>(nullptr, &StretchRowSse41, &StretchRowAvx2);
#else
    return nullptr;
#endif
}

DoubleKernel ChooseDouble() {
#if defined(__x86_64__) || defined(__i386__)
    return ForActiveLevel<DoubleKernel>(nullptr, &DoubleRowSse41, &DoubleRowAvx2);
#else
    return nullptr;
#endif
}

DoubleAndHalfwayKernel ChooseDoubleAndHalfway() {
#if defined(__x86_64__) || defined(__i386__)
    return ForActiveLevel<DoubleAndHalfwayKernel>(nullptr, &DoubleRowAndHalfwaySse41,
                                                  &DoubleRowAndHalfwayAvx2);
#else
    return nullptr;
#endif
}

BlendKernel ChooseBlend() {
#if defined(__x86_64__) || defined(__i386__)
    return ForActiveLevel<BlendKernel>(&BlendRowsPortable, &BlendRowsSse41, &BlendRowsAvx2);
#else
    return &BlendRowsPortable;
#endif
}

// How far the current source pixel has moved from a period's start by
// `phase`.
constexpr int32_t AdvancesBefore(const RatioTable& table, int phase) {
    int32_t advances = 0;
    for (int p = 0; p < phase; ++p) {
        advances += table.advances[p] ? 1 : 0;
    }
    return advances;
}

// The plain loop for one ratio, a period of outputs at a time. The table is
// a compile-time constant, so every phase's source offsets and weights are
// too: the compiler unrolls the period into fixed loads, multiplies and
// shifts.
template <const RatioTable& kTable, int kPhase>
void StretchPhase(const uint8_t* in, uint8_t* out) {
    constexpr int32_t kCur = AdvancesBefore(kTable, kPhase) * kBytesPerSample;
    constexpr int kPrevWeight = kTable.prevWeight[kPhase];
    constexpr int kCurWeight = kTable.curWeight[kPhase];
    uint8_t* o = out + kPhase * kBytesPerSample;
    for (int k = 0; k < kBytesPerSample; ++k) {
        if constexpr (kPrevWeight == 0) {
            o[k] = static_cast<uint8_t>((in[kCur + k] * kCurWeight) >> 8);
        } else {
            const int prev = in[kCur - kBytesPerSample + k];
            o[k] = static_cast<uint8_t>((prev * kPrevWeight + in[kCur + k] * kCurWeight) >> 8);
        }
    }
}

template <const RatioTable& kTable, int... kPhases>
void StretchPeriod(const uint8_t* in, uint8_t* out, std::integer_sequence<int, kPhases...>) {
    (StretchPhase<kTable, kPhases>(in, out), ...);
}

// Whole periods while every source pixel they read lies inside the line;
// returns the output pixel they end at.
template <const RatioTable& kTable>
int32_t StretchPeriods(const uint8_t* in, uint8_t* out, int32_t nIn) {
    constexpr int32_t kAdvances = AdvancesBefore(kTable, kTable.period);
    constexpr int32_t kLastRead = AdvancesBefore(kTable, kTable.period - 1);
    int32_t c = 0;
    int32_t i = 0;
    for (; c + kLastRead < nIn; c += kAdvances, i += kTable.period) {
        StretchPeriod<kTable>(in + c * kBytesPerSample, out + i * kBytesPerSample,
                              std::make_integer_sequence<int, kTable.period>());
    }
    return i;
}

using PeriodsKernel = int32_t (*)(const uint8_t*, uint8_t*, int32_t);

PeriodsKernel PeriodsFor(const RatioTable* table) {
    if (table == &kFiveFourths) {
        return &StretchPeriods<kFiveFourths>;
    }
    if (table == &kEightFifths) {
        return &StretchPeriods<kEightFifths>;
    }
    if (table == &kDouble) {
        return &StretchPeriods<kDouble>;
    }
    return nullptr;
}

// Stretches source rows across: vector groups where they fit, or without
// vector kernels whole periods of the plain loop; the taps make the rest
// of the line.
class RowStretcher {
public:
    RowStretcher(const ScaleTap* taps, int32_t srcW, int32_t dstW)
        : m_taps(taps),
          m_srcW(srcW),
          m_dstW(dstW),
          m_identity(srcW == dstW),
          m_kernel(ChooseStretch()),
          m_double(ChooseDouble()),
          m_doubleAndHalfway(ChooseDoubleAndHalfway()),
          m_blend(ChooseBlend()) {
        if (m_identity) {
            return;
        }
        if (m_kernel != nullptr) {
            m_planned = PlannedLineFor(srcW, dstW);
        } else {
            m_periods = PeriodsFor(FindRatioTable(srcW, dstW));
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
            m_double(in, out, m_planned->doubled);
            if (m_planned->doubledTail > 0) {
                DoubleTail(in, out, m_srcW, m_double);
            }
            m_kernel(in, out, m_planned->plan);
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
    bool DoublesWithHalfway() const {
        return m_planned != nullptr && m_planned->doubledTail > 0 && m_doubleAndHalfway != nullptr;
    }

    // Stretches `in` into `out` and makes `halfway`, the truncated mean of
    // `out` and `below`, in the same pass.
    void StretchWithHalfway(const uint8_t* in, uint8_t* out, const uint8_t* below,
                            uint8_t* halfway) const {
        m_doubleAndHalfway(in, out, below, halfway, m_planned->doubled);
        DoubleTail(in, out, m_srcW, m_double);
        const size_t done = static_cast<size_t>(2 * m_planned->doubled) * kBytesPerSample;
        m_blend(out + done, below + done, halfway + done,
                static_cast<size_t>(m_dstW) * kBytesPerSample - done, 128, 128);
    }

private:
    const ScaleTap* m_taps;
    int32_t m_srcW;
    int32_t m_dstW;
    bool m_identity;  // a line that keeps its length is copied
    StretchKernel m_kernel;
    DoubleKernel m_double;
    DoubleAndHalfwayKernel m_doubleAndHalfway;
    BlendKernel m_blend;
    const PlannedLine* m_planned = nullptr;
    PeriodsKernel m_periods = nullptr;  // without vector kernels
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

// Where output byte b of a line reads: the previous and the current source
// byte and their weights.
struct ByteTap {
    int32_t previous;
    int32_t current;
    uint16_t previousWeight;
    uint16_t currentWeight;
};

ByteTap TapOfByte(const ScaleTap* taps, int32_t b) {
    const ScaleTap& t = taps[b / kBytesPerSample];
    const int32_t k = b % kBytesPerSample;
    return {t.prev * kBytesPerSample + k, t.cur * kBytesPerSample + k, t.prevWeight, t.curWeight};
}

// The lowest source byte a window of output bytes reads; a previous sample
// with weight 0 is not read.
int32_t LowestSourceByte(const ScaleTap* taps, int32_t outputByte, int32_t bytes) {
    int32_t lowest = INT32_MAX;
    for (int32_t b = outputByte; b < outputByte + bytes; ++b) {
        const ByteTap t = TapOfByte(taps, b);
        const int32_t used = t.previousWeight > 0 ? t.previous : t.current;
        lowest = used < lowest ? used : lowest;
    }
    return lowest;
}

// Fills the pairs and weights of group g: `bytes` output bytes from
// `outputByte` on, their source bytes counted from `sourceByte`.
void PlanGroup(const ScaleTap* taps, int32_t outputByte, int32_t bytes, int32_t sourceByte,
               size_t g, StretchPlan& plan) {
    plan.sourceByte[g] = static_cast<uint16_t>(sourceByte);
    plan.outputByte[g] = static_cast<uint16_t>(outputByte);
    int8_t* pairs[2] = {plan.pairsLow[g], plan.pairsHigh[g]};
    uint8_t* weights[2] = {plan.weightsLow[g], plan.weightsHigh[g]};
    for (int half = 0; half < 2; ++half) {
        for (int k = 0; k < 16; ++k) {
            pairs[half][k] = -1;
            weights[half][k] = 0;
        }
    }
    for (int32_t byte = 0; byte < bytes; ++byte) {
        const ByteTap t = TapOfByte(taps, outputByte + byte);
        int8_t* pair = &pairs[byte / 8][2 * (byte % 8)];
        uint8_t* weight = &weights[byte / 8][2 * (byte % 8)];
        const int8_t current = static_cast<int8_t>(t.current - sourceByte);
        if (t.previousWeight == 0) {
            pair[0] = current;
            pair[1] = current;
            weight[0] = 128;
            weight[1] = 128;
        } else {
            pair[0] = static_cast<int8_t>(t.previous - sourceByte);
            pair[1] = current;
            weight[0] = static_cast<uint8_t>(t.previousWeight);
            weight[1] = static_cast<uint8_t>(t.currentWeight);
        }
    }
}

void CopyGroup(size_t from, size_t to, StretchPlan& plan) {
    plan.sourceByte[to] = plan.sourceByte[from];
    plan.outputByte[to] = plan.outputByte[from];
    std::memcpy(plan.pairsLow[to], plan.pairsLow[from], 16);
    std::memcpy(plan.pairsHigh[to], plan.pairsHigh[from], 16);
    std::memcpy(plan.weightsLow[to], plan.weightsLow[from], 16);
    std::memcpy(plan.weightsHigh[to], plan.weightsHigh[from], 16);
}

}  // namespace

// Groups of up to five whole output pixels whose source bytes fit in one
// load, then one group for the last 16 bytes of the line, which remakes a
// few bytes of the group before it with the same values. Loads near the end
// of the source line start early enough to stay inside it.
int32_t PlanStretch(const ScaleTap* taps, int32_t nIn, int32_t nOut, int32_t first,
                    StretchPlan& plan) {
    constexpr int32_t kWindow = 16;
    constexpr int32_t kMostPixels = 5;  // 15 output bytes
    const int32_t inBytes = nIn * kBytesPerSample;
    const int32_t outBytes = nOut * kBytesPerSample;
    plan.count = 0;
    int32_t i = first;
    // One slot stays free for the padding copy.
    while (i < nOut && inBytes >= kWindow && outBytes >= kWindow &&
           plan.count + 1 < static_cast<size_t>(kMaxStretchGroups)) {
        int32_t outputByte = i * kBytesPerSample;
        int32_t bytes = kWindow;
        if (outputByte + kWindow > outBytes) {
            outputByte = outBytes - kWindow;
        } else {
            const int32_t first = LowestSourceByte(taps, outputByte, kBytesPerSample);
            int32_t pixels = 0;
            while (pixels < kMostPixels &&
                   (taps[i + pixels].cur + 1) * kBytesPerSample - first <= kWindow) {
                ++pixels;
            }
            bytes = pixels * kBytesPerSample;
        }
        const int32_t lowest = LowestSourceByte(taps, outputByte, bytes);
        const int32_t highest = TapOfByte(taps, outputByte + bytes - 1).current;
        const int32_t sourceByte = lowest < inBytes - kWindow ? lowest : inBytes - kWindow;
        if (bytes == 0 || highest - sourceByte >= kWindow) {
            break;
        }
        PlanGroup(taps, outputByte, bytes, sourceByte, plan.count++, plan);
        i = (outputByte + bytes) / kBytesPerSample;
    }
    if (plan.count % 2 == 1) {
        CopyGroup(plan.count - 1, plan.count, plan);
    }
    return i;
}

void BlendRowsPortable(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t bytes,
                       uint16_t prevWeight, uint16_t curWeight) {
    for (size_t k = 0; k < bytes; ++k) {
        out[k] = static_cast<uint8_t>((a[k] * prevWeight + b[k] * curWeight) >> 8);
    }
}

const RatioTable* FindRatioTable(int32_t nIn, int32_t nOut) {
    if (nIn <= 0) {
        return nullptr;
    }
    if (nIn == nOut) {
        return &kIdentity;
    }
    if (nIn == 640) {
        switch (nOut) {
            case 800:
                return &kFiveFourths;
            case 1024:
                return &kEightFifths;
            case 1280:
                return &kDouble;
        }
    } else if (nIn == 480) {
        switch (nOut) {
            case 600:
                return &kFiveFourths;
            case 768:
                return &kEightFifths;
            case 960:
                return &kDouble;
        }
    }
    return nullptr;
}

bool CanScaleUp(int32_t srcW, int32_t srcH, int32_t dstW, int32_t dstH) {
    return FindRatioTable(srcW, dstW) != nullptr && FindRatioTable(srcH, dstH) != nullptr;
}

void BuildScaleTaps(const RatioTable& table, int32_t nIn, int32_t nOut, ScaleTap* taps) {
    int32_t c = 0;
    int p = 0;  // i mod period, counted rather than divided
    for (int32_t i = 0; i < nOut; ++i) {
        ScaleTap& t = taps[i];
        t.prev = c > 0 ? c - 1 : 0;  // weight 0 at phase 0: not read
        t.cur = c < nIn ? c : nIn - 1;
        t.prevWeight = table.prevWeight[p];
        t.curWeight = table.curWeight[p];
        if (table.advances[p]) {
            ++c;
        }
        p = p + 1 == table.period ? 0 : p + 1;
    }
}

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
    const RowStretcher stretcher(acrossTaps, srcW, dstW);
    const size_t rowBytes = static_cast<size_t>(dstW) * kBytesPerSample;
    if (dstH == 2 * srcH && stretcher.DoublesWithHalfway()) {
        DoubleBothWays(rows, stretcher, dst, srcH, rowBytes);
        return;
    }
    StretchedRows stretched(rows, stretcher, rowBytes, downLine.homes, dst);
    const BlendKernel blend = ChooseBlend();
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
            blend(previous, stretched.Row(t.cur), out, rowBytes, t.prevWeight, t.curWeight);
        }
    }
}
