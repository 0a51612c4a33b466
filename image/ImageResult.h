#pragma once

// Outcome of every image operation. The values are part of the program's
// contract with its callers; 2, 3 and 8 are not assigned.
enum ImageResult : int {
    IMG_OK = 0,
    IMG_NO_MEMORY = 1,
    IMG_BAD_FORMAT = 4,
    IMG_READ_ERROR = 5,
    IMG_NO_IMAGE = 6,
    IMG_WRITE_ERROR = 7,
    IMG_NOT_MEMORY_DC = 9,
    IMG_NO_BITMAP = 10,
};

// A short English name of the code, for logs and tools.
const char* DescribeImageResult(int result);
