#pragma once

#include <cstdint>
#include <vector>

#include "image/RawSnapshotFormat.h"

// Builds the bytes of a raw snapshot file for tests.
struct RawFileBuilder {
    RawSnapshotHeader header = {24, RAW_FORMAT_RGB24, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> extraHeader;  // bytes after the 24 known ones
    std::vector<uint8_t> payload;

    static RawFileBuilder Rgb24(int32_t w, int32_t h, std::vector<uint8_t> rows);
    static RawFileBuilder I420(int32_t w, int32_t h, std::vector<uint8_t> planes);

    RawFileBuilder& Output(int32_t w, int32_t h);
    // The file as a driver writes it; headerSize below 24 cuts the header.
    std::vector<uint8_t> Bytes() const;
};

// A 640 x 480 snapshot file of random I420 planes or an asymmetric RGB24
// picture, to be shown at outW x outH.
std::vector<uint8_t> VgaRaw(RawSnapshotFormat format, int32_t outW, int32_t outH, uint32_t seed);

// A deterministic pseudo-random byte sequence.
std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed);
// A w x h picture in the image layout whose every byte differs from its
// neighbours and whose channels differ, with zero row filler.
std::vector<uint8_t> AsymmetricPicture(int32_t w, int32_t h, uint32_t seed);
// A smooth picture (gradients), where interpolation errors show as steps.
std::vector<uint8_t> SmoothPicture(int32_t w, int32_t h);
