/*
 * Assembles raw snapshot files in memory and makes the pictures that go into them. Rgb24 or I420
 * fills a header that matches its payload, Output may then change the shown size, and Bytes
 * encodes the result. The pictures depend only on their arguments, so a failing test can be
 * repeated exactly.
 */
#include "RawFileBuilder.h"

#include "image/PixelLayout.h"

RawFileBuilder RawFileBuilder::Rgb24(int32_t w, int32_t h, std::vector<uint8_t> rows) {
    RawFileBuilder b;
    b.header.format = RAW_FORMAT_RGB24;
    b.header.width = w;
    b.header.height = h;
    // Taken from the bytes given and not from w and h, so the header agrees with the payload even
    // if the size does not.
    b.header.dataSize = static_cast<uint32_t>(rows.size());
    b.header.outputWidth = w;
    b.header.outputHeight = h;
    b.payload = std::move(rows);
    return b;
}

RawFileBuilder RawFileBuilder::I420(int32_t w, int32_t h, std::vector<uint8_t> planes) {
    RawFileBuilder b = Rgb24(w, h, std::move(planes));
    b.header.format = RAW_FORMAT_I420;
    return b;
}

RawFileBuilder& RawFileBuilder::Output(int32_t w, int32_t h) {
    header.outputWidth = w;
    header.outputHeight = h;
    return *this;
}

std::vector<uint8_t> RawFileBuilder::Bytes() const {
    uint8_t known[kRawHeaderBytes];
    EncodeRawSnapshotHeader(header, known);
    std::vector<uint8_t> file;
    // A headerSize of 10 keeps the first 10 encoded bytes, and the payload follows directly.
    if (header.headerSize < kRawHeaderBytes) {
        file.assign(known, known + header.headerSize);
    } else {
        file.assign(known, known + kRawHeaderBytes);
        file.insert(file.end(), extraHeader.begin(), extraHeader.end());
        // Pads or cuts to headerSize: 30 with two extra bytes gives 24 + 2 + 4 bytes of 0xEE.
        file.resize(header.headerSize, 0xEE);
    }
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}

std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed) {
    std::vector<uint8_t> bytes(count);
    // The 1 keeps seed 0 from starting at state 0, which the shifts and XORs below would never
    // leave.
    uint32_t state = seed * 2654435761u + 1;
    for (uint8_t& b : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = static_cast<uint8_t>(state >> 11);
    }
    return bytes;
}

std::vector<uint8_t> AsymmetricPicture(int32_t w, int32_t h, uint32_t seed) {
    const uint32_t stride = RowStride(w);
    std::vector<uint8_t> rows(ImageSize(w, h), 0);
    const std::vector<uint8_t> noise = RandomBytes(rows.size(), seed);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const size_t at = y * stride + 3 * x;
            rows[at + 0] = noise[at + 0];
            // Green is made odd and red, below, even, so the two differ in every pixel and
            // swapping them always shows.
            rows[at + 1] = static_cast<uint8_t>(noise[at + 1] | 1);
            rows[at + 2] = static_cast<uint8_t>(noise[at + 2] & 0xFE);
        }
    }
    return rows;
}

std::vector<uint8_t> SmoothPicture(int32_t w, int32_t h) {
    const uint32_t stride = RowStride(w);
    std::vector<uint8_t> rows(ImageSize(w, h), 0);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* px = rows.data() + y * stride + 3 * x;
            // Runs from 0 in the first column to 255 in the last; the inner test avoids dividing
            // by zero for a width of 1.
            px[0] = static_cast<uint8_t>(x * 255 / (w > 1 ? w - 1 : 1));
            px[1] = static_cast<uint8_t>(y * 255 / (h > 1 ? h - 1 : 1));
            px[2] = static_cast<uint8_t>((x + y) / 5);
        }
    }
    return rows;
}

std::vector<uint8_t> VgaRaw(RawSnapshotFormat format, int32_t outW, int32_t outH, uint32_t seed) {
    if (format == RAW_FORMAT_I420) {
        // 460800 is 640 x 480 x 3 / 2, the size of the three planes.
        return RawFileBuilder::I420(640, 480, RandomBytes(460800, seed)).Output(outW, outH).Bytes();
    }
    return RawFileBuilder::Rgb24(640, 480, AsymmetricPicture(640, 480, seed))
        .Output(outW, outH)
        .Bytes();
}
