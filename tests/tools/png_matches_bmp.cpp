// Decodes a PNG with lodepng, a decoder independent of the encoder under
// test, and compares every pixel with a 24-bit bottom-up BMP.
//   png_matches_bmp FILE.png FILE.bmp
// Exit 0 when they hold the same picture, 1 with the first difference.
#include <lodepng.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "image/LittleEndian.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: png_matches_bmp FILE.png FILE.bmp\n");
        return 2;
    }
    std::vector<unsigned char> rgb;
    unsigned width = 0;
    unsigned height = 0;
    const unsigned error = lodepng::decode(rgb, width, height, argv[1], LCT_RGB, 8);
    if (error != 0) {
        std::printf("%s: %s\n", argv[1], lodepng_error_text(error));
        return 1;
    }
    std::ifstream in(argv[2], std::ios::binary);
    const std::vector<unsigned char> bmp((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    if (bmp.size() < 54 || LoadLe32(&bmp[18]) != width || LoadLe32(&bmp[22]) != height) {
        std::printf("%s: not a %u x %u BMP\n", argv[2], width, height);
        return 1;
    }
    const size_t stride = (width * 3 + 3) / 4 * 4;
    const size_t offset = LoadLe32(&bmp[10]);
    if (bmp.size() < offset + stride * height) {
        std::printf("%s: too short\n", argv[2]);
        return 1;
    }
    for (unsigned y = 0; y < height; ++y) {
        const unsigned char* bgr = &bmp[offset + (height - 1 - y) * stride];
        for (unsigned x = 0; x < width; ++x) {
            const unsigned char* p = &rgb[(size_t(y) * width + x) * 3];
            if (p[0] != bgr[3 * x + 2] || p[1] != bgr[3 * x + 1] || p[2] != bgr[3 * x]) {
                std::printf("pixel (%u, %u) from the top differs\n", x, y);
                return 1;
            }
        }
    }
    return 0;
}
