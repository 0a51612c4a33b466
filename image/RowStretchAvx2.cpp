/*
 * Builds output bytes 16 at a time, each as a weighted mix of two source bytes. Per group, two
 * shuffles pick the bytes out of one 16-byte load, WeightedHalf blends them in 16-bit lanes, and
 * the halves are packed back together.
 */
#include <immintrin.h>

#include "RowStretch.h"

namespace {

__m128i WeightedHalf(__m128i a, __m128i b, const uint16_t* wa, const uint16_t* wb) {
    // A lane holds at most 65535, so a pair of weights may sum to 257 at most: 255 * 256 = 65280
    // fits, and the unsigned shift gives 255.
    const __m128i sum =
        _mm_add_epi16(_mm_mullo_epi16(a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(wa))),
                      _mm_mullo_epi16(b, _mm_loadu_si128(reinterpret_cast<const __m128i*>(wb))));
    return _mm_srli_epi16(sum, 8);
}

}  // namespace

void StretchRowAvx2(const uint8_t* in, uint8_t* out, const StretchGroup* groups, size_t count) {
    const __m128i zero = _mm_setzero_si128();
    for (size_t g = 0; g < count; ++g) {
        const StretchGroup& group = groups[g];
        const __m128i src =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + group.sourceByte));
        const __m128i a = _mm_shuffle_epi8(
            src, _mm_loadu_si128(reinterpret_cast<const __m128i*>(group.previous)));
        const __m128i b =
            _mm_shuffle_epi8(src, _mm_loadu_si128(reinterpret_cast<const __m128i*>(group.current)));
        const __m128i low = WeightedHalf(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero),
                                         group.previousWeight, group.currentWeight);
        const __m128i high = WeightedHalf(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero),
                                          group.previousWeight + 8, group.currentWeight + 8);
        // This writes 16 bytes for every group, so out needs that room after the last outputByte.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + group.outputByte),
                         _mm_packus_epi16(low, high));
    }
}
