#pragma once

#include <cstdint>

#include "image/RawSnapshotFormat.h"

class CFile;

// What the header of a raw snapshot file says and whether it can be loaded.
struct RawFileCheck {
    uint64_t fileLength;
    RawSnapshotHeader header;
    RawLoadPlan plan;
    RawRefusal refusal;
};

// Reads the header as the loader does, from the file's start, tolerating a
// file that ends early (missing bytes read as zero).
RawFileCheck CheckRawFile(CFile& file);
