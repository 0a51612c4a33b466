// The vector I420 conversion on 256-bit registers: 16 chroma samples, 32
// pixels of each row, per step. Instructions work within 128-bit lanes, so
// lane 0 holds samples 0-7 (pixels 0-15) and lane 1 samples 8-15.
#include <immintrin.h>

#include "I420PairKernel.h"

namespace {

// ConvertPairVector takes this struct as its Ops. Each operation must mean the same within a lane
// as in Sse41Ops, because one template runs over both.
struct Avx2Ops {
    using V = __m256i;
    using F = __m256;
    static constexpr size_t kSamples = 16;

    static V Zero() { return _mm256_setzero_si256(); }
    static F SetFloat(float value) { return _mm256_set1_ps(value); }
    // Both lanes get the same 16 mask bytes, because Shuffle8 indexes within its own lane: index 3
    // picks pixel 3 in lane 0 and pixel 19 in lane 1.
    static V Broadcast(const int8_t* bytes) {
        return _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
    }
    static V Set16(int16_t value) { return _mm256_set1_epi16(value); }
    // After the unpacks, first multiplies U in the low half of each 32-bit lane and second
    // multiplies V in the high half. The uint16_t cast keeps a negative first from sign-extending
    // over second: (-1, -2) gives 0xFFFEFFFF.
    static V SetPair16(int16_t first, int16_t second) {
        return _mm256_set1_epi32(
            static_cast<int32_t>(static_cast<uint16_t>(first) |
                                 (static_cast<uint32_t>(static_cast<uint16_t>(second)) << 16)));
    }

    // Samples 0-7 in lane 0, 8-15 in lane 1.
    static V LoadSamples(const uint8_t* p) {
        return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
    static V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V MulHigh16(V a, V b) { return _mm256_mulhi_epi16(a, b); }
    static V MultiplyAdd16(V a, V b) { return _mm256_madd_epi16(a, b); }
    static V ShiftLeft32(V a, int bits) { return _mm256_slli_epi32(a, bits); }
    static V Set32(int32_t value) { return _mm256_set1_epi32(value); }
    static V ShiftRightArithmetic32(V a, int bits) { return _mm256_srai_epi32(a, bits); }
    static V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
    static F ToFloat(V a) { return _mm256_cvtepi32_ps(a); }
    static V ToIntTruncated(F a) { return _mm256_cvttps_epi32(a); }
    static F Mul(F a, F b) { return _mm256_mul_ps(a, b); }
    static V Pack32(V low, V high) { return _mm256_packs_epi32(low, high); }
    // Sample 15 sets bits 30 and 31, so the mask has to be unsigned: RedoExceptional shifts it
    // right until it is zero, which a negative int would not reach.
    static uint32_t MoveMask8(V a) { return static_cast<uint32_t>(_mm256_movemask_epi8(a)); }

    static V LoadLuma(const uint8_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    // The low unpack takes samples 0-3 and 8-11, the high one 4-7 and 12-15. Pack32 also joins
    // lane by lane, so it restores the order 0-15 without a permute.
    static V UnpackLo16(V a, V b) { return _mm256_unpacklo_epi16(a, b); }
    static V UnpackHi16(V a, V b) { return _mm256_unpackhi_epi16(a, b); }
    static V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
    static V PackUs16(V a, V b) { return _mm256_packus_epi16(a, b); }
    static V Shuffle8(V a, V mask) { return _mm256_shuffle_epi8(a, mask); }
    static V And(V a, V b) { return _mm256_and_si256(a, b); }
    static V CmpEq16(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
    static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    static V AddSaturated8(V a, V b) { return _mm256_adds_epu8(a, b); }
    static V SubSaturated8(V a, V b) { return _mm256_subs_epu8(a, b); }
    // Lane 0 holds the chunks of pixels 0-15, lane 1 those of pixels 16-31.
    static void StoreChunks(const V* chunks, uint8_t* out) {
        // Lane 0 of the three chunks fills bytes 0-47 and lane 1 bytes 48-95; storing whole
        // registers in turn would mix the two pixel groups.
        for (int k = 0; k < 3; ++k) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * k),
                             _mm256_castsi256_si128(chunks[k]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 48 + 16 * k),
                             _mm256_extracti128_si256(chunks[k], 1));
        }
    }
};

}  // namespace

// Returns the width rounded down to a multiple of 32: 100 gives 96, and anything under 32 gives 0.
size_t ConvertPairAvx2(const I420RowPair& pair) {
    return ConvertPairVector<Avx2Ops>(pair);
}
