// The upscaler's vector kernels on 128-bit registers.
#include <smmintrin.h>

#include "UpscaleVectorKernels.h"

namespace {

// The one-lane counterpart, with the same operation names so that the templates compile unchanged.
// Here a register is exactly one group or one doubled block.
struct Sse41RowOps {
    using V = __m128i;
    static constexpr size_t kGroupsPerStep = 1;

    static V Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
    static void Store(void* p, V v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
    // With one group a step the templates pass the same address twice (last = g + 1 - 1 = g), so
    // the second can be ignored here and in StoreSplit.
    static V Join(const void* first, const void*) { return Load(first); }
    static void StoreSplit(void* first, void*, V v) { Store(first, v); }

    static V Set8(int8_t value) { return _mm_set1_epi8(value); }
    static V Set16(int16_t value) { return _mm_set1_epi16(value); }
    static V SetPair8(uint8_t first, uint8_t second) {
        return _mm_set1_epi16(static_cast<int16_t>(first | (second << 8)));
    }
    static V Xor(V a, V b) { return _mm_xor_si128(a, b); }
    static V And(V a, V b) { return _mm_and_si128(a, b); }
    static V Sub8(V a, V b) { return _mm_sub_epi8(a, b); }
    // Rounds up, (a + b + 1) >> 1: bytes 3 and 4 average to 4, and Halfway then takes off the
    // differing low bit to reach the truncated 3.
    static V Average8(V a, V b) { return _mm_avg_epu8(a, b); }
    static V UnpackLo8(V a, V b) { return _mm_unpacklo_epi8(a, b); }
    static V UnpackHi8(V a, V b) { return _mm_unpackhi_epi8(a, b); }
    static V MultiplyAddBytes(V unsignedBytes, V signedBytes) {
        return _mm_maddubs_epi16(unsignedBytes, signedBytes);
    }
    static V ShiftRight16(V a, int bits) { return _mm_srli_epi16(a, bits); }
    // Takes a's eight words first, then b's, which restores the byte order that UnpackLo8 and
    // UnpackHi8 split. The words are at most 255 after the shift, so nothing is clamped.
    static V PackUs16(V a, V b) { return _mm_packus_epi16(a, b); }
    // A mask byte with its top bit set yields 0, so a pair entry of -1 counts as a biased 0 and
    // comes out as 128.
    static V Shuffle8(V a, V mask) { return _mm_shuffle_epi8(a, mask); }
};

}  // namespace

void StretchRowSse41(const uint8_t* in, uint8_t* out, const StretchPlan& plan) {
    StretchRowVector<Sse41RowOps>(in, out, plan);
}

void DoubleRowSse41(const uint8_t* in, uint8_t* out, int32_t pixels) {
    DoubleRowVector<Sse41RowOps>(in, out, pixels);
}

void DoubleRowAndHalfwaySse41(const uint8_t* in, uint8_t* out, const uint8_t* below,
                              uint8_t* halfway, int32_t pixels) {
    DoubleRowAndHalfwayVector<Sse41RowOps>(in, out, below, halfway, pixels);
}

void BlendRowsSse41(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t bytes,
                    uint16_t prevWeight, uint16_t curWeight) {
    // For 50 bytes this makes 48 in three registers and leaves 2 to the portable loop.
    const size_t done = BlendRowsVector<Sse41RowOps>(a, b, out, bytes, prevWeight, curWeight);
    BlendRowsPortable(a + done, b + done, out + done, bytes - done, prevWeight, curWeight);
}
