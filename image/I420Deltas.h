#pragma once

// The I420 conversion in exact integers. With U, V = stored byte - 128:
//   B = Y + fl(1.772 U)   and   R = Y + fl(1.402 V)
// truncate to Y + floor(fl(1.772 U)) and Y + floor(fl(1.402 V)): 1.772 U is
// a whole number only for U = 0, and its fractional part otherwise stays a
// 250th away from a whole number, far beyond any rounding error, so adding
// the whole number Y can't carry the double across an integer.
//   G = (Y - fl(0.34414 U)) - fl(0.71414 V)
// likewise truncates to Y + floor(-S / 100000), S = 34414 U + 71414 V,
// unless S is a multiple of 100000: then the exact value is a whole number
// and the doubles may land just below it, depending on Y (Y = 94, U = -100,
// V = 100 gives 56, not 57). Those few (U, V) pairs are marked, and their
// pixels are computed with the doubles themselves.
// Clamping to 0..255 then gives the bytes of the double formula: a test
// checks all 2^24 (Y, U, V).

#include <climits>
#include <cstdint>

#include <vector>

// True for the (U, V) pairs (stored byte - 128) whose green is a whole
// number: S a multiple of 100000 other than 0.
constexpr bool GreenIsWhole(int u, int v) {
    const int s = 34414 * u + 71414 * v;
    return s != 0 && s % 100000 == 0;
}

struct I420DeltaTables {
    // Marks a (U, V) pair whose green depends on Y beyond a delta.
    static constexpr int16_t kExceptional = INT16_MIN;

    // Luma plus any delta lies in -256 .. 511.
    static constexpr int kClampOffset = 256;
    static constexpr int kClampEntries = 768;

    int16_t blue[256];           // by stored U
    int16_t red[256];            // by stored V
    std::vector<int16_t> green;  // by stored U x 256 + stored V
    // value + kClampOffset -> value clamped to 0 .. 255: a load instead of
    // two comparisons on the byte loop.
    uint8_t clamped[kClampEntries];

    I420DeltaTables();
};

// Built on first use; call it where double arithmetic is exact (on x87, in
// the converter's precision scope).
const I420DeltaTables& DeltaTables();
