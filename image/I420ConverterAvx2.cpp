// The I420 conversion eight pixels at a time with AVX2. Each double lane
// computes exactly what the portable loop computes, in the same grouping
// (separate multiplies and adds: this file is built without FMA and with
// -ffp-contract=off), and truncation and clamping by cvttpd and unsigned
// saturation match the portable ToByte, so the bytes are identical.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "I420ConverterKernels.h"

namespace {

// B, G, R of four pixels as 32-bit integers, truncated toward zero.
struct Channels4 {
    __m128i b, g, r;
};

Channels4 ConvertFour(__m256d y, __m256d u, __m256d v) {
    const __m256d kBlueFromU = _mm256_set1_pd(1.772);
    const __m256d kGreenFromU = _mm256_set1_pd(0.34414);
    const __m256d kGreenFromV = _mm256_set1_pd(0.71414);
    const __m256d kRedFromV = _mm256_set1_pd(1.402);
    const __m256d b = _mm256_add_pd(y, _mm256_mul_pd(kBlueFromU, u));
    const __m256d g = _mm256_sub_pd(_mm256_sub_pd(y, _mm256_mul_pd(kGreenFromU, u)),
                                    _mm256_mul_pd(kGreenFromV, v));
    const __m256d r = _mm256_add_pd(y, _mm256_mul_pd(kRedFromV, v));
    // Values above 2^31 can't occur: |channel| < 512.
    return {_mm256_cvttpd_epi32(b), _mm256_cvttpd_epi32(g), _mm256_cvttpd_epi32(r)};
}

// Eight 32-bit values to eight bytes, negative to 0 and above 255 to 255.
__m128i Saturate8(__m128i low, __m128i high) {
    const __m128i words = _mm_packus_epi32(low, high);
    return _mm_packus_epi16(words, words);
}

// Interleaves eight B, G and R bytes (the low halves of b, g, r) into 24
// bytes B G R B G R ...
void StoreInterleaved(__m128i b, __m128i g, __m128i r, uint8_t* out) {
    const __m128i bg = _mm_unpacklo_epi64(b, g);  // b0..b7 g0..g7
    const __m128i first = _mm_or_si128(
        _mm_shuffle_epi8(bg, _mm_setr_epi8(0, 8, -1, 1, 9, -1, 2, 10, -1, 3, 11, -1, 4, 12, -1, 5)),
        _mm_shuffle_epi8(r,
                         _mm_setr_epi8(-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1)));
    const __m128i second = _mm_or_si128(
        _mm_shuffle_epi8(
            bg, _mm_setr_epi8(13, -1, 6, 14, -1, 7, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
        _mm_shuffle_epi8(
            r, _mm_setr_epi8(-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, -1, -1, -1, -1, -1, -1)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), first);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), second);
}

__m128i LoadFour(const uint8_t* p) {
    int32_t value;
    std::memcpy(&value, p, sizeof value);
    return _mm_cvtsi32_si128(value);
}

}  // namespace

void ConvertI420RowAvx2(const uint8_t* rowY, const uint8_t* rowU, const uint8_t* rowV, size_t width,
                        uint8_t* out) {
    size_t j = 0;
    for (; j + 8 <= width; j += 8) {
        const __m256i y32 =
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rowY + j)));
        // Four chroma samples serve eight pixels: each one twice.
        const __m128i dup = _mm_setr_epi8(0, 0, 1, 1, 2, 2, 3, 3, -1, -1, -1, -1, -1, -1, -1, -1);
        const __m256i bias = _mm256_set1_epi32(128);
        const __m256i u32 = _mm256_sub_epi32(
            _mm256_cvtepu8_epi32(_mm_shuffle_epi8(LoadFour(rowU + j / 2), dup)), bias);
        const __m256i v32 = _mm256_sub_epi32(
            _mm256_cvtepu8_epi32(_mm_shuffle_epi8(LoadFour(rowV + j / 2), dup)), bias);

        const Channels4 lo = ConvertFour(_mm256_cvtepi32_pd(_mm256_castsi256_si128(y32)),
                                         _mm256_cvtepi32_pd(_mm256_castsi256_si128(u32)),
                                         _mm256_cvtepi32_pd(_mm256_castsi256_si128(v32)));
        const Channels4 hi = ConvertFour(_mm256_cvtepi32_pd(_mm256_extracti128_si256(y32, 1)),
                                         _mm256_cvtepi32_pd(_mm256_extracti128_si256(u32, 1)),
                                         _mm256_cvtepi32_pd(_mm256_extracti128_si256(v32, 1)));
        StoreInterleaved(Saturate8(lo.b, hi.b), Saturate8(lo.g, hi.g), Saturate8(lo.r, hi.r), out);
        out += 24;
    }
    ConvertI420RowPortable(rowY + j, rowU + j / 2, rowV + j / 2, width - j, out);
}
