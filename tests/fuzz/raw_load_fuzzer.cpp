// Feeds arbitrary bytes to LoadRaw and saves whatever loads: no crash, no
// access outside a buffer, and a saved file always as long as its header
// says. The same bytes go through the kelvaro_raw library's C interface,
// which must decode exactly what loads, at the size the image holds.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "image/SnapshotImage.h"
#include "include/kelvaro_raw.h"
#include "support/MemoryFile.h"

namespace {

int LoadAndSave(CSnapshotImage& image, const uint8_t* data, size_t size) {
    CMemoryFile in(std::vector<uint8_t>(data, data + size));
    const int loaded = image.LoadRaw(in);
    CMemoryFile out;
    const int saved = image.SaveBitmap(out);
    if (loaded == IMG_OK && (saved != IMG_OK || out.Bytes().size() != image.FileHeader().bfSize)) {
        std::abort();
    }
    return loaded;
}

void DecodeThroughTheLibrary(const CSnapshotImage& image, int loaded, const uint8_t* data,
                             size_t size) {
    kelvaro_raw_facts facts;
    const int read = kelvaro_raw_facts_of(data, size, &facts);
    kelvaro_raw_picture picture;
    const int decoded = kelvaro_raw_decode(data, size, KELVARO_RAW_RGB, &picture);
    if ((decoded == KELVARO_RAW_OK) != (loaded == IMG_OK)) {
        std::abort();  // the library and the viewer disagree on the file
    }
    if (decoded == KELVARO_RAW_OK &&
        (read != KELVARO_RAW_OK || picture.width != image.InfoHeader().biWidth ||
         picture.height != image.InfoHeader().biHeight || facts.shown_width != picture.width ||
         facts.shown_height != picture.height)) {
        std::abort();
    }
    kelvaro_raw_free_picture(&picture);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CSnapshotImage fresh({640, 480});
    DecodeThroughTheLibrary(fresh, LoadAndSave(fresh, data, size), data, size);
    // One image across inputs, as in the viewer: buffers grown by earlier
    // snapshots are reused by later ones.
    static CSnapshotImage reused({640, 480});
    LoadAndSave(reused, data, size);
    return 0;
}
