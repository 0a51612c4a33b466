#include "RawSnapshotFormat.h"

#include <cstring>

#include "SnapshotUpscaler.h"

namespace {

uint32_t ReadLe(const uint8_t* bytes, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

void WriteLe(uint8_t* out, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        out[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// The output size of a 640 x 480 payload, or unsupportedOutput.
RawRefusal PlanOutputSize(const RawSnapshotHeader& header, RawLoadPlan& plan) {
    const int32_t w = header.outputWidth;
    const int32_t h = header.outputHeight;
    if (w == kEnlargeableWidth && h == kEnlargeableHeight) {
        plan.picture = {w, h};
        plan.enlarge = false;
        return RawRefusal::none;
    }
    if (!CanScaleUp(kEnlargeableWidth, kEnlargeableHeight, w, h)) {
        return RawRefusal::unsupportedOutput;
    }
    plan.picture = {w, h};
    plan.enlarge = true;
    return RawRefusal::none;
}

RawRefusal PlanPayload(const RawSnapshotHeader& header, RawLoadPlan& plan) {
    if (header.format == RAW_FORMAT_RGB24) {
        if (header.dataSize < ImageSize(header.width, header.height)) {
            return RawRefusal::payloadTooSmall;
        }
        plan.workBytes = header.dataSize;
        return RawRefusal::none;
    }
    const uint64_t needed = I420PayloadBytes(header.width, header.height);
    if (needed > UINT32_MAX || uint64_t{header.dataSize} * 2 > UINT32_MAX) {
        return RawRefusal::sizeTooLarge;
    }
    if (header.dataSize < needed) {
        return RawRefusal::payloadTooSmall;
    }
    // Twice the payload: an enlarged picture's converted 640 x 480 source
    // (w x h x 3 = 2 x dataSize bytes) goes back into this buffer.
    plan.workBytes = header.dataSize * 2;
    return RawRefusal::none;
}

}  // namespace

RawSnapshotHeader ParseRawSnapshotHeader(const uint8_t* bytes, size_t count) {
    uint8_t raw[kRawHeaderBytes] = {};
    std::memcpy(raw, bytes, count < kRawHeaderBytes ? count : kRawHeaderBytes);
    RawSnapshotHeader header;
    header.headerSize = static_cast<uint16_t>(ReadLe(raw, 2));
    header.format = raw[2];
    header.reserved = raw[3];
    header.width = static_cast<int32_t>(ReadLe(raw + 4, 4));
    header.height = static_cast<int32_t>(ReadLe(raw + 8, 4));
    header.dataSize = ReadLe(raw + 12, 4);
    header.outputWidth = static_cast<int32_t>(ReadLe(raw + 16, 4));
    header.outputHeight = static_cast<int32_t>(ReadLe(raw + 20, 4));
    return header;
}

void EncodeRawSnapshotHeader(const RawSnapshotHeader& header, uint8_t out[kRawHeaderBytes]) {
    WriteLe(out, header.headerSize, 2);
    out[2] = header.format;
    out[3] = header.reserved;
    WriteLe(out + 4, static_cast<uint32_t>(header.width), 4);
    WriteLe(out + 8, static_cast<uint32_t>(header.height), 4);
    WriteLe(out + 12, header.dataSize, 4);
    WriteLe(out + 16, static_cast<uint32_t>(header.outputWidth), 4);
    WriteLe(out + 20, static_cast<uint32_t>(header.outputHeight), 4);
}

const char* DescribeRawRefusal(RawRefusal refusal) {
    switch (refusal) {
        case RawRefusal::none:
            return "loads";
        case RawRefusal::emptyFile:
            return "the file is empty";
        case RawRefusal::truncatedHeader:
            return "the file ends inside its header";
        case RawRefusal::unknownFormat:
            return "unknown payload format (neither 0 RGB24 nor 1 I420)";
        case RawRefusal::negativeSize:
            return "negative picture width or height";
        case RawRefusal::unsupportedOutput:
            return "unsupported output size for a 640 x 480 picture";
        case RawRefusal::sizeTooLarge:
            return "picture too large (its byte count does not fit in 32 bits)";
        case RawRefusal::payloadTooSmall:
            return "declared payload too small for the picture";
        case RawRefusal::truncatedPayload:
            return "the file ends before its payload does";
    }
    return "refused";
}

uint64_t I420PayloadBytes(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) {
        return 0;
    }
    const uint64_t w = static_cast<uint64_t>(width);
    const uint64_t h = static_cast<uint64_t>(height);
    // The V plane lies last; its last sample read is that of the last pixel.
    const uint64_t lastChroma = ((h - 1) / 2) * (w / 2) + (w - 1) / 2;
    return (5 * w * h) / 4 + lastChroma + 1;
}

RawRefusal PlanRawLoad(const RawSnapshotHeader& header, uint64_t fileLength, RawLoadPlan& plan) {
    if (fileLength == 0) {
        return RawRefusal::emptyFile;
    }
    if (fileLength < 2 || fileLength < header.headerSize) {
        return RawRefusal::truncatedHeader;
    }
    if (header.format != RAW_FORMAT_RGB24 && header.format != RAW_FORMAT_I420) {
        return RawRefusal::unknownFormat;
    }
    if (header.width < 0 || header.height < 0) {
        return RawRefusal::negativeSize;
    }
    plan.format = static_cast<RawSnapshotFormat>(header.format);
    plan.width = header.width;
    plan.height = header.height;
    plan.payloadBytes = header.dataSize;
    plan.picture = {header.width, header.height};
    plan.enlarge = false;
    if (header.width == kEnlargeableWidth && header.height == kEnlargeableHeight) {
        const RawRefusal output = PlanOutputSize(header, plan);
        if (output != RawRefusal::none) {
            return output;
        }
    }
    if (!ImageSizeFits(plan.picture.cx, plan.picture.cy) ||
        !ImageSizeFits(header.width, header.height)) {
        return RawRefusal::sizeTooLarge;
    }
    plan.imageSize = ImageSize(plan.picture.cx, plan.picture.cy);
    const RawRefusal payload = PlanPayload(header, plan);
    if (payload != RawRefusal::none) {
        return payload;
    }
    if (fileLength - header.headerSize < header.dataSize) {
        return RawRefusal::truncatedPayload;
    }
    return RawRefusal::none;
}
