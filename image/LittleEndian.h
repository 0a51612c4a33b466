#pragma once

// The little-endian fields of the files this program reads and writes (the
// raw snapshot header, the BMP headers, registry DWORDs, EXIF's TIFF
// structure), byte by byte, so that they hold on any host and at any
// alignment.

#include <cstdint>
#include <vector>

inline uint16_t LoadLe16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

inline uint32_t LoadLe32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) |
           (uint32_t{bytes[3]} << 24);
}

inline void StoreLe16(uint8_t* out, uint16_t value) {
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
}

inline void StoreLe32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

inline void AppendLe16(std::vector<uint8_t>& out, uint16_t value) {
    out.resize(out.size() + 2);
    StoreLe16(&out[out.size() - 2], value);
}

inline void AppendLe32(std::vector<uint8_t>& out, uint32_t value) {
    out.resize(out.size() + 4);
    StoreLe32(&out[out.size() - 4], value);
}
