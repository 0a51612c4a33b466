#pragma once

// One zlib stream of a whole buffer, in memory that malloc gave (the PNG
// writer frees it with free).

// `level` and `strategy` are zlib's (Z_RLE, Z_DEFAULT_STRATEGY, ...). Null
// when memory runs out; otherwise *outLength holds the stream's length.
unsigned char* ZlibStream(const unsigned char* data, int length, int* outLength, int level,
                          int strategy);
