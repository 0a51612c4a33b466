/*
 * Builds a raw snapshot in memory: a header, then the payload directly behind it. RGB24 takes the
 * picture's rows unchanged, while I420 is computed pixel by pixel into three planes, turning the
 * rows top-down on the way.
 */
#include "RawPacker.h"

#include <cmath>
#include <cstring>

#include "image/DoublePrecisionScope.h"
#include "image/PixelLayout.h"

namespace {

// Rounds halves up, then limits before the cast, since converting an out-of-range double to
// uint8_t is undefined. Pure blue needs it: its Cb is 128 + 127.5 = 255.5, which rounds to 256 and
// is held at 255.
uint8_t Clamp(double value) {
    const double rounded = std::floor(value + 0.5);
    return static_cast<uint8_t>(rounded < 0.0 ? 0.0 : rounded > 255.0 ? 255.0 : rounded);
}

struct Rgb {
    double r, g, b;
};

// The pixel in top-down coordinates.
Rgb PixelAt(const BgrPicture& p, int32_t x, int32_t yFromTop) {
    // Rows are stored bottom-up: at height 480, yFromTop 0 reads stored row 479.
    const uint8_t* px =
        p.rows.data() + static_cast<size_t>(p.height - 1 - yFromTop) * RowStride(p.width) + 3 * x;
    return {double(px[2]), double(px[1]), double(px[0])};
}

// Planes lie back to back without row padding. For 640 x 480, Y takes 307200 bytes, U starts there
// with 76800, V starts at 384000, and the total is 460800.
std::vector<uint8_t> I420Planes(const BgrPicture& p) {
    [[maybe_unused]] const DoublePrecisionScope precision;
    const size_t w = static_cast<size_t>(p.width);
    const size_t h = static_cast<size_t>(p.height);
    std::vector<uint8_t> planes(w * h * 3 / 2);
    uint8_t* planeY = planes.data();
    uint8_t* planeU = planeY + w * h;
    uint8_t* planeV = planeU + w * h / 4;
    for (size_t y = 0; y < h; ++y) {
        for (size_t x = 0; x < w; ++x) {
            const Rgb c = PixelAt(p, int32_t(x), int32_t(y));
            planeY[y * w + x] = Clamp(0.299 * c.r + 0.587 * c.g + 0.114 * c.b);
        }
    }
    for (size_t y = 0; y < h / 2; ++y) {
        for (size_t x = 0; x < w / 2; ++x) {
            double cb = 0;
            double cr = 0;
            for (int k = 0; k < 4; ++k) {
                // The low bit of k steps right and the high bit steps down, so the four passes
                // visit each pixel of the block once.
                const Rgb c = PixelAt(p, int32_t(2 * x + (k & 1)), int32_t(2 * y + (k >> 1)));
                cb += -0.168736 * c.r - 0.331264 * c.g + 0.5 * c.b;
                cr += 0.5 * c.r - 0.418688 * c.g - 0.081312 * c.b;
            }
            planeU[y * (w / 2) + x] = Clamp(128.0 + cb / 4);
            planeV[y * (w / 2) + x] = Clamp(128.0 + cr / 4);
        }
    }
    return planes;
}

}  // namespace

std::vector<uint8_t> PackRawSnapshot(const BgrPicture& picture, RawSnapshotFormat format,
                                     int32_t outputWidth, int32_t outputHeight) {
    const std::vector<uint8_t> payload =
        format == RAW_FORMAT_I420 ? I420Planes(picture) : picture.rows;
    RawSnapshotHeader header = {};
    header.headerSize = kRawHeaderBytes;
    header.format = format;
    header.width = picture.width;
    header.height = picture.height;
    header.dataSize = static_cast<uint32_t>(payload.size());
    header.outputWidth = outputWidth;
    header.outputHeight = outputHeight;
    std::vector<uint8_t> file(kRawHeaderBytes + payload.size());
    EncodeRawSnapshotHeader(header, file.data());
    std::memcpy(file.data() + kRawHeaderBytes, payload.data(), payload.size());
    return file;
}
