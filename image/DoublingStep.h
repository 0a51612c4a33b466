#pragma once

// The doubling kernels' step, shared by the kernels and the line plans that
// choose them: each step doubles 16 source pixels, reading up to 7 bytes
// past them.

#include <cstdint>

constexpr int32_t kDoublingStep = 16;
constexpr int32_t kDoublingReadsPast = 7;

// How many source pixels of a line the kernels can double where they lie.
constexpr int32_t DoubledSourcePixels(int32_t nIn) {
    return nIn * 3 < kDoublingReadsPast
               ? 0
               : (nIn * 3 - kDoublingReadsPast) / (3 * kDoublingStep) * kDoublingStep;
}
