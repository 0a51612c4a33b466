/*
 * Checks a raw file's header against its real length and leaves the file rewound to its start.
 */
#include "RawFileCheck.h"

#include <algorithm>

#include "framework/File.h"

RawFileCheck CheckRawFile(CFile& file) {
    RawFileCheck result = {};
    result.fileLength = file.GetLength();
    uint8_t bytes[kRawHeaderBytes] = {};
    file.Seek(0, CFile::begin);
    const uint32_t available = file.Read(bytes, kRawHeaderBytes);
    const uint32_t headerSize = static_cast<uint32_t>(bytes[0] | (bytes[1] << 8));
    // The smaller count wins: 24 bytes read with a headerSize of 16 parse as 16.
    result.header = ParseRawSnapshotHeader(bytes, std::min(available, headerSize));
    result.refusal = PlanRawLoad(result.header, result.fileLength, result.plan);
    file.Seek(0, CFile::begin);
    return result;
}
