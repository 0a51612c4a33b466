// The upscaler's vector kernels on 256-bit registers. A step makes two
// stretch groups or two doubled blocks, one in each 128-bit lane.
#include <immintrin.h>

#include "UpscaleVectorKernels.h"

namespace {

// Supplies the register operations the shared templates are written over. Unpack, pack and shuffle
// work inside each 128-bit lane and carry nothing across, which is why a group or a doubled block
// must fit one lane.
struct Avx2RowOps {
    using V = __m256i;
    // The stretch loop reads groups g and g + 1 in a step, so an odd count relies on the plan's
    // padding: with 3 groups, the step at g = 2 also reads entry 3.
    static constexpr size_t kGroupsPerStep = 2;

    static V Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
    static void Store(void* p, V v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
    // The first group's source bytes in the low lane, the second's in the high.
    static V Join(const void* first, const void* second) {
        // The intrinsic takes the high lane's address first, hence the swapped arguments.
        return _mm256_loadu2_m128i(static_cast<const __m128i*>(second),
                                   static_cast<const __m128i*>(first));
    }
    // The first group's store comes first: the second may overwrite its
    // last, unused byte.
    static void StoreSplit(void* first, void* second, V v) {
        _mm_storeu_si128(static_cast<__m128i*>(first), _mm256_castsi256_si128(v));
        _mm_storeu_si128(static_cast<__m128i*>(second), _mm256_extracti128_si256(v, 1));
    }

    static V Set8(int8_t value) { return _mm256_set1_epi8(value); }
    static V Set16(int16_t value) { return _mm256_set1_epi16(value); }
    // The first weight goes in the low byte of each 16-bit unit, matching UnpackLo8(a, b), which
    // puts a's byte there. Weights 96 and 160 give 0xA060; the cast to signed keeps those bits.
    static V SetPair8(uint8_t first, uint8_t second) {
        return _mm256_set1_epi16(static_cast<int16_t>(first | (second << 8)));
    }
    static V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
    static V And(V a, V b) { return _mm256_and_si256(a, b); }
    static V Sub8(V a, V b) { return _mm256_sub_epi8(a, b); }
    static V Average8(V a, V b) { return _mm256_avg_epu8(a, b); }
    static V UnpackLo8(V a, V b) { return _mm256_unpacklo_epi8(a, b); }
    static V UnpackHi8(V a, V b) { return _mm256_unpackhi_epi8(a, b); }
    // The operand order matters: weights are read as unsigned, biased pixels as signed. With
    // weights summing to 256 the sum runs from -32768 to 32512, so the instruction's saturation
    // does not set in.
    static V MultiplyAddBytes(V unsignedBytes, V signedBytes) {
        return _mm256_maddubs_epi16(unsignedBytes, signedBytes);
    }
    // The shift must be logical: the sum is unsigned once its top bit has been flipped, and an
    // arithmetic shift would copy that bit down.
    static V ShiftRight16(V a, int bits) { return _mm256_srli_epi16(a, bits); }
    static V PackUs16(V a, V b) { return _mm256_packus_epi16(a, b); }
    static V Shuffle8(V a, V mask) { return _mm256_shuffle_epi8(a, mask); }
};

}  // namespace

void StretchRowAvx2(const uint8_t* in, uint8_t* out, const StretchPlan& plan) {
    StretchRowVector<Avx2RowOps>(in, out, plan);
}

void DoubleRowAvx2(const uint8_t* in, uint8_t* out, int32_t pixels) {
    DoubleRowVector<Avx2RowOps>(in, out, pixels);
}

void DoubleRowAndHalfwayAvx2(const uint8_t* in, uint8_t* out, const uint8_t* below,
                             uint8_t* halfway, int32_t pixels) {
    DoubleRowAndHalfwayVector<Avx2RowOps>(in, out, below, halfway, pixels);
}

void BlendRowsAvx2(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t bytes,
                   uint16_t prevWeight, uint16_t curWeight) {
    // Makes whole 32-byte registers only: for 100 bytes done is 96, and the portable loop makes
    // the last 4 with the same truncation.
    const size_t done = BlendRowsVector<Avx2RowOps>(a, b, out, bytes, prevWeight, curWeight);
    BlendRowsPortable(a + done, b + done, out + done, bytes - done, prevWeight, curWeight);
}
