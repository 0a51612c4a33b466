#pragma once

// The PNG encoders the benchmark compares, each on 8-bit RGB rows top-down.

#include <cstdint>
#include <vector>

// stb's writer with its own deflate, at its default level and row filters:
// what Kelvaro wrote before zlib.
std::vector<uint8_t> StbDeflatePng(const std::vector<uint8_t>& rgb, int width, int height);

// stb's writer with zlib at `level` and `strategy` (zlib's Z_* values);
// `filter` -1 lets stb choose each row's filter, 0 to 4 forces one.
std::vector<uint8_t> ZlibPng(const std::vector<uint8_t>& rgb, int width, int height, int level,
                             int filter, int strategy);
