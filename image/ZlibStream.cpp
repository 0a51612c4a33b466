/*
 * Compresses a whole buffer into one zlib stream with a single deflate call, writing to a malloc
 * block sized beforehand for the worst case.
 */
#include "ZlibStream.h"

#include <zlib.h>

#include <cstdlib>

unsigned char* ZlibStream(const unsigned char* data, int length, int* outLength, int level,
                          int strategy) {
    constexpr int kWindowBits = 15;
    constexpr int kMemoryLevel = 8;
    z_stream stream = {};
    if (deflateInit2(&stream, level, Z_DEFLATED, kWindowBits, kMemoryLevel, strategy) != Z_OK) {
        return nullptr;
    }
    // The bound depends on the parameters given to deflateInit2, so it is asked afterwards; with
    // that much room one Z_FINISH call can end the stream.
    const uLong bound = deflateBound(&stream, static_cast<uLong>(length));
    auto* out = static_cast<unsigned char*>(std::malloc(bound));
    stream.next_in = const_cast<unsigned char*>(data);  // zlib reads it only
    stream.avail_in = static_cast<uInt>(length);
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(bound);
    const bool done = out != nullptr && deflate(&stream, Z_FINISH) == Z_STREAM_END;
    *outLength = static_cast<int>(stream.total_out);
    // Runs on both outcomes: zlib's internal state needs releasing even when malloc failed.
    deflateEnd(&stream);
    if (!done) {
        std::free(out);
        return nullptr;
    }
    return out;
}
