// The vector I420 conversion on 128-bit registers: 8 chroma samples, 16
// pixels of each row, per step.
#include <smmintrin.h>

#include "I420PairKernel.h"

namespace {

struct Sse41Ops {
    using V = __m128i;
    using F = __m128;
    static constexpr size_t kSamples = 8;

    static V Zero() { return _mm_setzero_si128(); }
    static F SetFloat(float value) { return _mm_set1_ps(value); }
    static V Broadcast(const int8_t* bytes) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    }
    static V Set16(int16_t value) { return _mm_set1_epi16(value); }
    static V SetPair16(int16_t first, int16_t second) {
        return _mm_set1_epi32(
            static_cast<int32_t>(static_cast<uint16_t>(first) |
                                 (static_cast<uint32_t>(static_cast<uint16_t>(second)) << 16)));
    }

    // Reads just 8 bytes, so a step touches no chroma beyond its own samples. Zero extension
    // leaves 0..255, ready for the subtraction of 128.
    static V LoadSamples(const uint8_t* p) {
        return _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    }
    static V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    // The signed high half is floor(a x b / 65536): U = -100 times -14942 is 1494200, which gives
    // 22, and 2U + 22 = -178 = floor(-177.2).
    static V MulHigh16(V a, V b) { return _mm_mulhi_epi16(a, b); }
    static V MultiplyAdd16(V a, V b) { return _mm_madd_epi16(a, b); }
    static V ShiftLeft32(V a, int bits) { return _mm_slli_epi32(a, bits); }
    static V Set32(int32_t value) { return _mm_set1_epi32(value); }
    static V ShiftRightArithmetic32(V a, int bits) { return _mm_srai_epi32(a, bits); }
    static V Add32(V a, V b) { return _mm_add_epi32(a, b); }
    static F ToFloat(V a) { return _mm_cvtepi32_ps(a); }
    // Truncation equals floor here because GreenOfLanes keeps its dividend non-negative. For U =
    // 0, V = 100: -7141400 >> 5 is -223169, plus 428125 is 204956, over 3125 is about 65.6, cut to
    // 65; taking off 137 gives -72.
    static V ToIntTruncated(F a) { return _mm_cvttps_epi32(a); }
    static F Mul(F a, F b) { return _mm_mul_ps(a, b); }
    static V Pack32(V low, V high) { return _mm_packs_epi32(low, high); }
    static uint32_t MoveMask8(V a) { return static_cast<uint32_t>(_mm_movemask_epi8(a)); }

    static V LoadLuma(const uint8_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    static V UnpackLo16(V a, V b) { return _mm_unpacklo_epi16(a, b); }
    static V UnpackHi16(V a, V b) { return _mm_unpackhi_epi16(a, b); }
    static V Add16(V a, V b) { return _mm_add_epi16(a, b); }
    // Reads signed words and writes unsigned bytes: a delta of -178 packs to 0 and its negation to
    // 178, which splits it into add and subtract parts.
    static V PackUs16(V a, V b) { return _mm_packus_epi16(a, b); }
    // A mask byte of -1 yields 0, so Or can merge the red bytes into the blue and green ones.
    static V Shuffle8(V a, V mask) { return _mm_shuffle_epi8(a, mask); }
    static V And(V a, V b) { return _mm_and_si128(a, b); }
    static V CmpEq16(V a, V b) { return _mm_cmpeq_epi16(a, b); }
    static V Or(V a, V b) { return _mm_or_si128(a, b); }
    static V AddSaturated8(V a, V b) { return _mm_adds_epu8(a, b); }
    static V SubSaturated8(V a, V b) { return _mm_subs_epu8(a, b); }
    static void StoreChunks(const V* chunks, uint8_t* out) {
        for (int k = 0; k < 3; ++k) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * k), chunks[k]);
        }
    }
};

}  // namespace

// Returns the width rounded down to a multiple of 16, so a width of 30 gives 16.
size_t ConvertPairSse41(const I420RowPair& pair) {
    return ConvertPairVector<Sse41Ops>(pair);
}
