// The C interface of kelvaro_raw over the viewer's pipeline: a raw file's
// facts from its header, and its picture as the viewer shows it, turned
// top-down in the byte order asked for. No exception leaves a function.
#include "include/kelvaro_raw.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "ByteSpanFile.h"
#include "base/DiskFile.h"
#include "image/ImageResult.h"
#include "image/PixelLayout.h"
#include "image/RawSnapshotFormat.h"
#include "image/SnapshotImage.h"
#include "version.h"

namespace {

// Results without a case of their own count as read errors, so a new image result needs a case
// here to be told apart.
int CodeOfImageResult(int result) {
    switch (result) {
        case IMG_OK:
            return KELVARO_RAW_OK;
        case IMG_BAD_FORMAT:
            return KELVARO_RAW_REFUSED;
        case IMG_NO_MEMORY:
            return KELVARO_RAW_NO_MEMORY;
        default:
            return KELVARO_RAW_READ_ERROR;
    }
}

// Fills the facts only once the check has passed; a refused file leaves the caller's struct
// untouched.
int FactsOf(CFile& file, kelvaro_raw_facts& facts) {
    const RawFileCheck check = CheckRawSnapshotFile(file);
    if (check.refusal != RawRefusal::none) {
        return KELVARO_RAW_REFUSED;
    }
    facts.format = check.plan.format;
    facts.width = check.plan.width;
    facts.height = check.plan.height;
    // width and height are the plan's own figures, while these are the picture's, which may differ
    // from them.
    facts.shown_width = check.plan.picture.cx;
    facts.shown_height = check.plan.picture.cy;
    facts.enlarged = check.plan.enlarge ? 1 : 0;
    return KELVARO_RAW_OK;
}

// The image's rows, bottom-up in blue, green, red, into the caller's
// layout: top-down, in `byteOrder`, at the same stride.
void CopyTopDown(const CSnapshotImage& image, PictureSize size, int byteOrder, uint8_t* out) {
    const uint32_t stride = RowStride(size.cx);
    if (stride == 0) {
        return;  // no pixels, however many rows: a width of 0 may come with any height
    }
    for (int32_t y = 0; y < size.cy; ++y) {
        // Row 0 of the output is the image's last: with 3 rows, y = 0 reads row 2 and y = 2 reads
        // row 0.
        const uint8_t* from = image.Pixels() + static_cast<size_t>(size.cy - 1 - y) * stride;
        uint8_t* to = out + static_cast<size_t>(y) * stride;
        // The whole stride is copied, with any padding at the row's end; the swap below touches
        // only the pixels.
        std::memcpy(to, from, stride);
        if (byteOrder == KELVARO_RAW_RGB) {
            for (int32_t x = 0; x < size.cx; ++x) {
                // Blue and red trade places and green stays: pixel 2 swaps bytes 6 and 8.
                std::swap(to[3 * x], to[3 * x + 2]);
            }
        }
    }
}

// Loads the file into an image, then copies its rows into a buffer of the caller's own. The
// picture is filled in last, so a failure at any step leaves it as the entry point cleared it.
int Decode(CFile& file, int byteOrder, kelvaro_raw_picture& picture) {
    CSnapshotImage image(PictureSize{kEnlargeableWidth, kEnlargeableHeight});
    const int loaded = image.LoadRaw(file);
    if (loaded != IMG_OK) {
        return CodeOfImageResult(loaded);
    }
    PictureSize size = {};
    image.GetSize(size);
    const uint32_t bytes = ImageSize(size.cx, size.cy);
    // malloc(0) may return null, which would read as out of memory; one byte gives an empty
    // picture a real pointer. malloc also matches the free in kelvaro_raw_free_picture, so neither
    // can change alone.
    auto* pixels = static_cast<uint8_t*>(std::malloc(bytes == 0 ? 1 : bytes));
    if (pixels == nullptr) {
        return KELVARO_RAW_NO_MEMORY;
    }
    CopyTopDown(image, size, byteOrder, pixels);
    picture = {size.cx, size.cy, static_cast<int32_t>(RowStride(size.cx)), byteOrder, pixels};
    return KELVARO_RAW_OK;
}

// Runs a step that reads a file, turning what it raises into a code.
template <typename Step>
int Guarded(Step step) {
    try {
        return step();
    } catch (const std::bad_alloc&) {
        return KELVARO_RAW_NO_MEMORY;
    } catch (...) {
        return KELVARO_RAW_READ_ERROR;
    }
}

// Checked before decoding, because CopyTopDown would treat any unknown order as blue, green, red
// while the picture carried the unknown value.
bool KnownOrder(int byteOrder) {
    return byteOrder == KELVARO_RAW_BGR || byteOrder == KELVARO_RAW_RGB;
}

}  // namespace

extern "C" {

// The bytes are read only during the call and may be released afterwards. No bytes at all still
// need a non-null pointer.
int KELVARO_RAW_CALL kelvaro_raw_facts_of(const void* bytes, size_t size,
                                          kelvaro_raw_facts* facts) {
    if (bytes == nullptr || facts == nullptr) {
        return KELVARO_RAW_BAD_ARGUMENT;
    }
    return Guarded([&] {
        ByteSpanFile file(static_cast<const uint8_t*>(bytes), size);
        return FactsOf(file, *facts);
    });
}

int KELVARO_RAW_CALL kelvaro_raw_facts_of_file(const char* path, kelvaro_raw_facts* facts) {
    if (path == nullptr || facts == nullptr) {
        return KELVARO_RAW_BAD_ARGUMENT;
    }
    // The file is opened inside the guarded step, so a path that can't be opened becomes a code as
    // well.
    return Guarded([&] {
        CDiskFile file(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
        return FactsOf(file, *facts);
    });
}

int KELVARO_RAW_CALL kelvaro_raw_decode(const void* bytes, size_t size, int byte_order,
                                        kelvaro_raw_picture* picture) {
    // Cleared before the arguments are checked, so after any failure the picture holds a null
    // pointer and may still be passed to kelvaro_raw_free_picture. Pixels from an earlier decode
    // must be freed first, or their pointer is lost here.
    if (picture != nullptr) {
        *picture = {};
    }
    if (bytes == nullptr || picture == nullptr || !KnownOrder(byte_order)) {
        return KELVARO_RAW_BAD_ARGUMENT;
    }
    return Guarded([&] {
        ByteSpanFile file(static_cast<const uint8_t*>(bytes), size);
        // The pixels are a separate allocation, so the picture stays valid after the raw bytes are
        // gone.
        return Decode(file, byte_order, *picture);
    });
}

// Follows kelvaro_raw_decode in clearing the picture first and in who frees it; only the source of
// the bytes differs.
int KELVARO_RAW_CALL kelvaro_raw_decode_file(const char* path, int byte_order,
                                             kelvaro_raw_picture* picture) {
    if (picture != nullptr) {
        *picture = {};
    }
    if (path == nullptr || picture == nullptr || !KnownOrder(byte_order)) {
        return KELVARO_RAW_BAD_ARGUMENT;
    }
    return Guarded([&] {
        CDiskFile file(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
        return Decode(file, byte_order, *picture);
    });
}

// Frees the pixels but not the struct, which is the caller's. Clearing it makes a second call on
// the same struct harmless, since free accepts null; a copy of the struct would still hold the old
// pointer.
void KELVARO_RAW_CALL kelvaro_raw_free_picture(kelvaro_raw_picture* picture) {
    if (picture == nullptr) {
        return;
    }
    std::free(picture->pixels);
    *picture = {};
}

// Returns string literals, which the caller must not free; an unknown code gets a text too, never
// null.
const char* KELVARO_RAW_CALL kelvaro_raw_error_text(int code) {
    switch (code) {
        case KELVARO_RAW_OK:
            return "ok";
        case KELVARO_RAW_BAD_ARGUMENT:
            return "bad argument";
        case KELVARO_RAW_REFUSED:
            return "refused";
        case KELVARO_RAW_READ_ERROR:
            return "read error";
        case KELVARO_RAW_NO_MEMORY:
            return "no memory";
        default:
            return "unknown error";
    }
}

const char* KELVARO_RAW_CALL kelvaro_raw_version(void) {
    return KELVARO_VERSION_TEXT;
}

}  // extern "C"
