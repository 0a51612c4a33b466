// The C interface of kelvaro_raw over the viewer's pipeline: a raw file's
// facts from its header, and its picture as the viewer shows it, turned
// top-down in the byte order asked for. No exception leaves a function.
// Each call leaves this thread's reason: the words kelvaro-raw prints, from
// the same image functions.
#include "include/kelvaro_raw.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "ByteSpanFile.h"
#include "LastReason.h"
#include "base/DiskFile.h"
#include "base/FileException.h"
#include "image/ImageResult.h"
#include "image/PixelLayout.h"
#include "image/RawSnapshotFormat.h"
#include "image/SnapshotFiles.h"
#include "image/SnapshotImage.h"
#include "version.h"

#ifdef _WIN32
#include "base/win32/WideText.h"
#endif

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

// A failed call's code, with its reason left for the thread.
int Failed(int code, const std::string& reason) {
    SetLastReason(reason);
    return code;
}

// `path` is "" for bytes in memory: the reason then names no file.
int FactsOf(CFile& file, const std::string& path, kelvaro_raw_facts& facts) {
    const RawFileCheck check = CheckRawSnapshotFile(file);
    if (check.refusal != RawRefusal::none) {
        const std::string why = DescribeRawRefusal(check.refusal);
        return Failed(KELVARO_RAW_REFUSED, path.empty() ? why : path + ": " + why);
    }
    facts.format = check.plan.format;
    facts.width = check.plan.width;
    facts.height = check.plan.height;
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

int Decode(CFile& file, const std::string& path, int byteOrder, kelvaro_raw_picture& picture) {
    CSnapshotImage image(PictureSize{kEnlargeableWidth, kEnlargeableHeight});
    const SnapshotFileResult loaded = LoadRawSnapshot(image, file, path);
    if (!loaded.Ok()) {
        return Failed(CodeOfImageResult(loaded.code), loaded.reason);
    }
    PictureSize size = {};
    image.GetSize(size);
    const uint32_t bytes = ImageSize(size.cx, size.cy);
    auto* pixels = static_cast<uint8_t*>(std::malloc(bytes == 0 ? 1 : bytes));
    if (pixels == nullptr) {
        return Failed(KELVARO_RAW_NO_MEMORY, DescribeImageResult(IMG_NO_MEMORY));
    }
    CopyTopDown(image, size, byteOrder, pixels);
    picture = {size.cx, size.cy, static_cast<int32_t>(RowStride(size.cx)), byteOrder, pixels};
    return KELVARO_RAW_OK;
}

// Runs a call's step, with this thread's reason cleared first and what the
// step raises turned into a code and its reason.
template <typename Step>
int Guarded(Step step) {
    SetLastReason("");
    try {
        return step();
    } catch (const CFileException& e) {
        return Failed(KELVARO_RAW_READ_ERROR, e.what());
    } catch (const std::bad_alloc&) {
        return Failed(KELVARO_RAW_NO_MEMORY, DescribeImageResult(IMG_NO_MEMORY));
    } catch (...) {
        return Failed(KELVARO_RAW_READ_ERROR, "the file can't be read");
    }
}

int BadArgument(const char* why) {
    return Failed(KELVARO_RAW_BAD_ARGUMENT, why);
}

// Checked before decoding, because CopyTopDown would treat any unknown order as blue, green, red
// while the picture carried the unknown value.
bool KnownOrder(int byteOrder) {
    return byteOrder == KELVARO_RAW_BGR || byteOrder == KELVARO_RAW_RGB;
}

std::string UnknownOrder(int byteOrder) {
    return "an unknown byte order, " + std::to_string(byteOrder) +
           " (KELVARO_RAW_BGR 0 or KELVARO_RAW_RGB 1)";
}

}  // namespace

extern "C" {

int KELVARO_RAW_CALL kelvaro_raw_facts_of(const void* bytes, size_t size,
                                          kelvaro_raw_facts* facts) {
    if (bytes == nullptr || facts == nullptr) {
        return BadArgument(bytes == nullptr ? "no bytes (a null pointer)"
                                            : "no facts to fill (a null pointer)");
    }
    return Guarded([&] {
        ByteSpanFile file(static_cast<const uint8_t*>(bytes), size);
        return FactsOf(file, "", *facts);
    });
}

int KELVARO_RAW_CALL kelvaro_raw_facts_of_file(const char* path, kelvaro_raw_facts* facts) {
    if (path == nullptr || facts == nullptr) {
        return BadArgument(path == nullptr ? "no path (a null pointer)"
                                           : "no facts to fill (a null pointer)");
    }
    return Guarded([&] {
        CDiskFile file(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
        return FactsOf(file, path, *facts);
    });
}

int KELVARO_RAW_CALL kelvaro_raw_decode(const void* bytes, size_t size, int byte_order,
                                        kelvaro_raw_picture* picture) {
    if (picture != nullptr) {
        *picture = {};
    }
    if (bytes == nullptr || picture == nullptr) {
        return BadArgument(bytes == nullptr ? "no bytes (a null pointer)"
                                            : "no picture to fill (a null pointer)");
    }
    if (!KnownOrder(byte_order)) {
        return BadArgument(UnknownOrder(byte_order).c_str());
    }
    return Guarded([&] {
        ByteSpanFile file(static_cast<const uint8_t*>(bytes), size);
        return Decode(file, "", byte_order, *picture);
    });
}

int KELVARO_RAW_CALL kelvaro_raw_decode_file(const char* path, int byte_order,
                                             kelvaro_raw_picture* picture) {
    if (picture != nullptr) {
        *picture = {};
    }
    if (path == nullptr || picture == nullptr) {
        return BadArgument(path == nullptr ? "no path (a null pointer)"
                                           : "no picture to fill (a null pointer)");
    }
    if (!KnownOrder(byte_order)) {
        return BadArgument(UnknownOrder(byte_order).c_str());
    }
    return Guarded([&] {
        CDiskFile file(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
        return Decode(file, path, byte_order, *picture);
    });
}

#ifdef _WIN32
// The path as UTF-8, which the file objects take and the reason names; a
// path of unpaired halves of a surrogate pair comes out as U+FFFD and is
// then not found.
int KELVARO_RAW_CALL kelvaro_raw_facts_of_file_w(const wchar_t* path, kelvaro_raw_facts* facts) {
    if (path == nullptr) {
        return BadArgument("no path (a null pointer)");
    }
    return Guarded([&] {
        const std::string utf8 = Utf8FromWide(path);
        return kelvaro_raw_facts_of_file(utf8.c_str(), facts);
    });
}

int KELVARO_RAW_CALL kelvaro_raw_decode_file_w(const wchar_t* path, int byte_order,
                                               kelvaro_raw_picture* picture) {
    if (picture != nullptr) {
        *picture = {};
    }
    if (path == nullptr) {
        return BadArgument("no path (a null pointer)");
    }
    return Guarded([&] {
        const std::string utf8 = Utf8FromWide(path);
        return kelvaro_raw_decode_file(utf8.c_str(), byte_order, picture);
    });
}
#endif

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

const char* KELVARO_RAW_CALL kelvaro_raw_last_reason(void) {
    return LastReason();
}

int KELVARO_RAW_CALL kelvaro_raw_library_version(void) {
    return KELVARO_RAW_VERSION;
}

const char* KELVARO_RAW_CALL kelvaro_raw_version(void) {
    return KELVARO_VERSION_TEXT;
}

}  // extern "C"
