/*
 * Maps a result code to a fixed English phrase held in a string literal, which callers must not
 * free. The parameter is a plain int, so unassigned values such as 2 or 8 give "unknown result".
 */
#include "ImageResult.h"

const char* DescribeImageResult(int result) {
    switch (result) {
        case IMG_OK:
            return "success";
        case IMG_NO_MEMORY:
            return "out of memory";
        case IMG_BAD_FORMAT:
            return "not a snapshot this program can read";
        case IMG_READ_ERROR:
            return "read error";
        case IMG_NO_IMAGE:
            return "no picture";
        case IMG_WRITE_ERROR:
            return "write error";
        case IMG_NOT_MEMORY_DC:
            return "target is not a memory device context";
        case IMG_NO_BITMAP:
            return "device bitmap could not be created";
        default:
            return "unknown result";
    }
}
