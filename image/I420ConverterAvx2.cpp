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
    const __m256d g =
        _mm256_sub_pd(_mm256_sub_pd(y, _mm256_mul_pd(kGreenFromU, u)), _mm256_mul_pd(kGreenFromV, v));
    const __m256d r = _mm256_add_pd(y, _mm256_mul_pd(kRedFromV, v));
    // Values above 2^31 can't occur: |channel| < 512.
    return {_mm256_cvttpd_epi32(b), _mm256_cvttpd_epi32(g), _mm256_cvttpd_epi32(r)};
}

// Eight 32-bit values to eight bytes, negative to 0 and above 255 to 255.
uint64_t Saturate8(__m128i low, __m128i high) {
    const __m128i words = _mm_packus_epi32(low, high);
    uint64_t bytes;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&bytes), _mm_packus_epi16(words, words));
    return bytes;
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
        const __m256i y32 = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rowY + j)));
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
        const uint64_t b = Saturate8(lo.b, hi.b);
        const uint64_t g = Saturate8(lo.g, hi.g);
        const uint64_t r = Saturate8(lo.r, hi.r);
        for (int k = 0; k < 8; ++k) {
            out[0] = static_cast<uint8_t>(b >> (8 * k));
            out[1] = static_cast<uint8_t>(g >> (8 * k));
            out[2] = static_cast<uint8_t>(r >> (8 * k));
            out += 3;
        }
    }
    ConvertI420RowPortable(rowY + j, rowU + j / 2, rowV + j / 2, width - j, out);
}
