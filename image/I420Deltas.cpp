// Built with -ffp-contract=off, like the conversion it reproduces.
#include "I420Deltas.h"

#include <cmath>

// Blue has the widest deltas: -226.8 at U = -128 stays above -256, and 255 + 225.04 stays below
// 512.
static_assert(1.772 * 128 < I420DeltaTables::kClampOffset &&
                  255 + 1.772 * 127 <
                      I420DeltaTables::kClampEntries - I420DeltaTables::kClampOffset,
              "luma plus the largest delta must stay inside the clamp table");

namespace {

// Integer division truncates toward zero, so a negative inexact quotient is lowered by one:
// -7141400 / 100000 gives -71, returned as -72. The denominator must not be 0.
int FloorDivide(int numerator, int denominator) {
    const int quotient = numerator / denominator;
    return (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) ? quotient - 1
                                                                                  : quotient;
}

}  // namespace

I420DeltaTables::I420DeltaTables() : green(65536) {
    for (int stored = 0; stored < 256; ++stored) {
        const int c = stored - 128;
        // volatile forces the product into a 64-bit double, so floor sees the rounded value rather
        // than a wider register's.
        volatile double blueTerm = 1.772 * c;
        volatile double redTerm = 1.402 * c;
        blue[stored] = static_cast<int16_t>(std::floor(blueTerm));
        red[stored] = static_cast<int16_t>(std::floor(redTerm));
    }
    for (int u = 0; u < 256; ++u) {
        for (int v = 0; v < 256; ++v) {
            const int s = 34414 * (u - 128) + 71414 * (v - 128);
            // Ordinary green deltas stay within -136..136, so the INT16_MIN marker can't be
            // mistaken for one.
            green[u * 256 + v] = GreenIsWhole(u - 128, v - 128)
                                     ? kExceptional
                                     : static_cast<int16_t>(FloorDivide(-s, 100000));
        }
    }
    for (int i = 0; i < kClampEntries; ++i) {
        const int value = i - kClampOffset;
        clamped[i] = static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
    }
}

const I420DeltaTables& DeltaTables() {
    // Initialization of a local static runs once, and concurrent first callers wait for it.
    static const I420DeltaTables tables;
    return tables;
}
