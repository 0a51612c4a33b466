// The delta kernel of the I420 conversion sixteen pixels at a time with
// AVX2: luma widened to 16 bits, each chroma sample's delta added to its two
// pixels, and unsigned saturation clamping to 0..255, exactly as the
// portable delta kernel does.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "I420ConverterKernels.h"

namespace {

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

// Eight 16-bit deltas, each for two neighbouring pixels: sixteen lanes.
__m256i Doubled(const int16_t* deltas) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(deltas));
    return _mm256_set_m128i(_mm_unpackhi_epi16(d, d), _mm_unpacklo_epi16(d, d));
}

// Luma plus deltas, clamped to bytes by unsigned saturation.
__m128i AddClamped(__m256i luma, const int16_t* deltas) {
    const __m256i sum = _mm256_add_epi16(luma, Doubled(deltas));
    return _mm_packus_epi16(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
}

}  // namespace

void ConvertRowFromDeltasAvx2(const uint8_t* rowY, const RowDeltas& deltas, size_t width,
                              uint8_t* out) {
    size_t j = 0;
    for (; j + 16 <= width; j += 16) {
        const __m256i luma =
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rowY + j)));
        const __m128i b = AddClamped(luma, deltas.blue + j / 2);
        const __m128i g = AddClamped(luma, deltas.green + j / 2);
        const __m128i r = AddClamped(luma, deltas.red + j / 2);
        StoreInterleaved(b, g, r, out);
        StoreInterleaved(_mm_srli_si128(b, 8), _mm_srli_si128(g, 8), _mm_srli_si128(r, 8),
                         out + 24);
        out += 48;
    }
    const RowDeltas rest = {deltas.blue + j / 2, deltas.green + j / 2, deltas.red + j / 2};
    ConvertRowFromDeltas(rowY + j, rest, width - j, out);
}
