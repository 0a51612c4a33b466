#pragma once

// The camera driver's raw snapshot file: a header of `headerSize` bytes
// followed directly by the payload. Multi-byte fields are little-endian.
//
//   offset size field         meaning
//    0      2   headerSize    length of the whole header, this field included
//    2      1   format        0 RGB24, 1 I420
//    3      1   reserved
//    4      4   width         payload picture width (signed)
//    8      4   height        payload picture height (signed)
//   12      4   dataSize      payload length in bytes
//   16      4   outputWidth   display width; used only for a 640 x 480 payload
//   20      4   outputHeight  display height; same
//
// A longer header carries further bytes that are skipped; a shorter one
// leaves the fields it doesn't reach at zero.
//
// RGB24: the picture in the image layout (PixelLayout.h), h x stride(w) bytes.
// I420: planes Y (w x h bytes at 0), U (at w x h) and V (at 5 x w x h / 4),
// each row by row from the top; a chroma row holds w / 2 samples and one
// chroma sample serves a block of 2 x 2 pixels.
//
// A 640 x 480 payload is shown at its output size: 640 x 480 as it is, or
// enlarged (SnapshotUpscaler.h) to a width of 800, 1024 or 1280 and a height
// of 600, 768 or 960; a direction may also keep its source size while the
// other is enlarged. Every other payload is shown at its own size.

#include <cstddef>
#include <cstdint>

#include "PixelLayout.h"

constexpr uint32_t kRawHeaderBytes = 24;
constexpr int32_t kEnlargeableWidth = 640;
constexpr int32_t kEnlargeableHeight = 480;

enum RawSnapshotFormat : uint8_t { RAW_FORMAT_RGB24 = 0, RAW_FORMAT_I420 = 1 };

struct RawSnapshotHeader {
    uint16_t headerSize;
    uint8_t format;
    uint8_t reserved;
    int32_t width;
    int32_t height;
    uint32_t dataSize;
    int32_t outputWidth;
    int32_t outputHeight;
};

// Decodes up to 24 header bytes; fields beyond `count` read as zero.
RawSnapshotHeader ParseRawSnapshotHeader(const uint8_t* bytes, size_t count);
// Encodes the 24 known header bytes.
void EncodeRawSnapshotHeader(const RawSnapshotHeader& header, uint8_t out[kRawHeaderBytes]);

class CFile;

// Reads the header from the file's start, as far as the header and the file
// go, and leaves the file at the start of the payload when the file holds
// the whole header. A file that yields fewer bytes than `fileLength` (it
// changed while being read) raises CFileException, as read errors do.
RawSnapshotHeader ReadRawSnapshotHeader(CFile& file, uint64_t fileLength);

// Why a raw snapshot file is refused before anything in the image changes.
enum class RawRefusal {
    none,
    emptyFile,          // the file holds no byte
    truncatedHeader,    // the file ends inside its header
    unknownFormat,      // format is neither 0 nor 1
    negativeSize,       // width or height below 0
    unsupportedOutput,  // 640 x 480 payload with an output size it can't be shown at
    sizeTooLarge,       // a byte count of the picture doesn't fit in 32 bits
    payloadTooSmall,    // dataSize is below what the picture needs
    truncatedPayload,   // the file ends before its declared payload does
};

const char* DescribeRawRefusal(RawRefusal refusal);

// What a load of a raw snapshot file does, worked out from its header.
struct RawLoadPlan {
    RawSnapshotFormat format;
    int32_t width;  // payload picture
    int32_t height;
    PictureSize picture;  // what the image holds afterwards
    bool enlarge;
    uint32_t imageSize;  // bytes of the picture in the pixel buffer
    uint32_t workBytes;  // the work buffer, which holds the payload
    uint32_t payloadBytes;
};

// Checks the header against itself and against the file's length.
RawRefusal PlanRawLoad(const RawSnapshotHeader& header, uint64_t fileLength, RawLoadPlan& plan);

// Payload bytes that the I420 conversion of a w x h picture reads, or more
// than UINT32_MAX when that doesn't fit.
uint64_t I420PayloadBytes(int32_t width, int32_t height);

// What a raw snapshot file's header says and whether the file can be loaded.
struct RawFileCheck {
    uint64_t fileLength;
    RawSnapshotHeader header;
    RawLoadPlan plan;
    RawRefusal refusal;
};

// Reads the header of the open file and plans its load. Raises
// CFileException when the file can't be read.
RawFileCheck CheckRawSnapshotFile(CFile& file);
