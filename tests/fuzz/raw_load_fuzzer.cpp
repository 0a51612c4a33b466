// Feeds arbitrary bytes to LoadRaw and saves whatever loads: no crash, no
// access outside a buffer, and a saved file always as long as its header says.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "image/SnapshotImage.h"
#include "support/MemoryFile.h"

namespace {

void LoadAndSave(CSnapshotImage& image, const uint8_t* data, size_t size) {
    CMemoryFile in(std::vector<uint8_t>(data, data + size));
    const int loaded = image.LoadRaw(in);
    CMemoryFile out;
    const int saved = image.SaveBitmap(out);
    if (loaded == IMG_OK && (saved != IMG_OK || out.Bytes().size() != image.FileHeader().bfSize)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CSnapshotImage fresh({640, 480});
    LoadAndSave(fresh, data, size);
    // One image across inputs, as in the viewer: buffers grown by earlier
    // snapshots are reused by later ones.
    static CSnapshotImage reused({640, 480});
    LoadAndSave(reused, data, size);
    return 0;
}
