// The row blend 32 bytes at a time: widened to 16 bits, where a x weight
// stays below 65536 (255 x 256), then shifted and packed back.
#include <immintrin.h>

#include "RowBlend.h"

namespace {

__m256i BlendHalf(__m128i a, __m128i b, __m256i prev, __m256i cur) {
    const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(a), prev),
                                         _mm256_mullo_epi16(_mm256_cvtepu8_epi16(b), cur));
    return _mm256_srli_epi16(sum, 8);
}

}  // namespace

void BlendRowsAvx2(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t bytes,
                   uint16_t prevWeight, uint16_t curWeight) {
    const __m256i prev = _mm256_set1_epi16(static_cast<short>(prevWeight));
    const __m256i cur = _mm256_set1_epi16(static_cast<short>(curWeight));
    size_t k = 0;
    for (; k + 32 <= bytes; k += 32) {
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k));
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k));
        const __m256i low =
            BlendHalf(_mm256_castsi256_si128(va), _mm256_castsi256_si128(vb), prev, cur);
        const __m256i high =
            BlendHalf(_mm256_extracti128_si256(va, 1), _mm256_extracti128_si256(vb, 1), prev, cur);
        // packus works within 128-bit lanes: put the quarters back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), packed);
    }
    BlendRowsPortable(a + k, b + k, out + k, bytes - k, prevWeight, curWeight);
}
