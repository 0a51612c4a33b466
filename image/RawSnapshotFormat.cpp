/*
 * Decodes a raw snapshot header and decides from it whether and how the file can be loaded.
 * CheckRawSnapshotFile shows the order: ReadRawSnapshotHeader fetches the bytes and positions the
 * file, then PlanRawLoad checks the fields and fills the plan, using PlanOutputSize for a 640 x
 * 480 payload and PlanPayload for the byte counts. A plan is complete only when the result is
 * RawRefusal::none, since a refusal can leave it partly filled.
 */
#include "RawSnapshotFormat.h"

#include <cstring>

#include "LittleEndian.h"
#include "UpscaleRatios.h"
#include "base/File.h"
#include "base/FileException.h"

namespace {

// The output size of a 640 x 480 payload, or unsupportedOutput.
RawRefusal PlanOutputSize(const RawSnapshotHeader& header, RawLoadPlan& plan) {
    const int32_t w = header.outputWidth;
    const int32_t h = header.outputHeight;
    // The unscaled size is settled before CanScaleUp is asked, so that the payload is copied or
    // converted directly with no upscaling pass.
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

// Checks dataSize against what the picture needs and sets workBytes. PlanRawLoad must have passed
// the payload size through ImageSizeFits first, or the ImageSize compared here could have wrapped
// to a small number.
RawRefusal PlanPayload(const RawSnapshotHeader& header, RawLoadPlan& plan) {
    if (header.format == RAW_FORMAT_RGB24) {
        if (header.dataSize < ImageSize(header.width, header.height)) {
            return RawRefusal::payloadTooSmall;
        }
        // The whole declared payload is read into the work buffer, so its size follows dataSize
        // even when that exceeds the picture's need.
        plan.workBytes = header.dataSize;
        return RawRefusal::none;
    }
    const uint64_t needed = I420PayloadBytes(header.width, header.height);
    // The doubling below must fit in 32 bits too, so a dataSize of 2^31 or more is refused here
    // even if the picture is small.
    if (needed > UINT32_MAX || uint64_t{header.dataSize} * 2 > UINT32_MAX) {
        return RawRefusal::sizeTooLarge;
    }
    if (header.dataSize < needed) {
        return RawRefusal::payloadTooSmall;
    }
    // Twice the payload: the size the image record gives an I420 work
    // buffer, which callers see through WorkCapacity and a test pins. The
    // conversion itself needs only the payload: an enlarged picture's rows
    // are converted a pair at a time into a small buffer of their own.
    plan.workBytes = header.dataSize * 2;
    return RawRefusal::none;
}

}  // namespace

RawSnapshotHeader ParseRawSnapshotHeader(const uint8_t* bytes, size_t count) {
    // Copying into a zeroed 24-byte array lets the fixed offsets below be read for every count,
    // and missing fields come out as 0.
    uint8_t raw[kRawHeaderBytes] = {};
    std::memcpy(raw, bytes, count < kRawHeaderBytes ? count : kRawHeaderBytes);
    RawSnapshotHeader header;
    header.headerSize = LoadLe16(raw);
    header.format = raw[2];
    header.reserved = raw[3];
    // The cast keeps the bit pattern: FF FF FF FF becomes -1, which PlanRawLoad then refuses as
    // negative.
    header.width = static_cast<int32_t>(LoadLe32(raw + 4));
    header.height = static_cast<int32_t>(LoadLe32(raw + 8));
    header.dataSize = LoadLe32(raw + 12);
    header.outputWidth = static_cast<int32_t>(LoadLe32(raw + 16));
    header.outputHeight = static_cast<int32_t>(LoadLe32(raw + 20));
    return header;
}

void EncodeRawSnapshotHeader(const RawSnapshotHeader& header, uint8_t out[kRawHeaderBytes]) {
    StoreLe16(out, header.headerSize);
    out[2] = header.format;
    out[3] = header.reserved;
    StoreLe32(out + 4, static_cast<uint32_t>(header.width));
    StoreLe32(out + 8, static_cast<uint32_t>(header.height));
    StoreLe32(out + 12, header.dataSize);
    StoreLe32(out + 16, static_cast<uint32_t>(header.outputWidth));
    StoreLe32(out + 20, static_cast<uint32_t>(header.outputHeight));
}

RawSnapshotHeader ReadRawSnapshotHeader(CFile& file, uint64_t fileLength) {
    uint8_t bytes[kRawHeaderBytes] = {};
    const uint32_t available =
        fileLength < kRawHeaderBytes ? static_cast<uint32_t>(fileLength) : kRawHeaderBytes;
    file.Seek(0, CFile::begin);
    if (file.Read(bytes, available) != available) {
        throw CFileException(CFileException::endOfFile, 0, {});
    }
    // With fewer than 2 bytes there is no length field to read, and 0 stands in for it.
    const uint16_t headerSize = available >= 2 ? LoadLe16(bytes) : 0;
    // The read stopped at `available`, but the payload starts at headerSize. A 32-byte header
    // needs a seek forward from 24, a 16-byte one a seek back. A header longer than the file gets
    // no seek, as PlanRawLoad refuses it.
    if (headerSize <= fileLength && headerSize != available) {
        file.Seek(headerSize, CFile::begin);
    }
    // Bytes past a short header belong to the payload and must not be decoded as fields: with
    // headerSize 16, both output sizes read as 0.
    return ParseRawSnapshotHeader(bytes, headerSize < available ? headerSize : available);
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
    // This also keeps the subtraction in the last check from going below zero.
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
    // Both sizes are checked because an enlarged picture differs from its payload. Passing also
    // bounds width x height enough for the 64-bit products in I420PayloadBytes.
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

RawFileCheck CheckRawSnapshotFile(CFile& file) {
    // Zeroed so that an early refusal, such as an empty file, still returns a defined plan.
    RawFileCheck check = {};
    check.fileLength = file.GetLength();
    check.header = ReadRawSnapshotHeader(file, check.fileLength);
    check.refusal = PlanRawLoad(check.header, check.fileLength, check.plan);
    return check;
}
