// Writes BMP files for the kelvaro-raw tests:
//   make_test_bmp OUT.bmp WIDTH HEIGHT [top-down] [bits=N] [bitfields]
// bitfields: a 32-bit BI_BITFIELDS file with its colour masks after the
// info header, as image editors write them; swapped-masks: the same with red
// and blue swapped, a layout pack refuses.
// The picture is asymmetric (no flip or channel swap leaves it unchanged).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/BitmapFile.h"
#include "image/LittleEndian.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: make_test_bmp OUT.bmp WIDTH HEIGHT [top-down] [bits=N] "
                     "[bitfields|swapped-masks]\n");
        return 2;
    }
    const int w = std::atoi(argv[2]);
    const int h = std::atoi(argv[3]);
    bool topDown = false;
    bool bitfields = false;
    bool swapped = false;
    int bits = 24;
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "top-down") == 0) {
            topDown = true;
        } else if (std::strcmp(argv[i], "swapped-masks") == 0) {
            bitfields = true;
            swapped = true;
            bits = 32;
        } else if (std::strcmp(argv[i], "bitfields") == 0) {
            bitfields = true;
            bits = 32;
        } else if (std::strncmp(argv[i], "bits=", 5) == 0) {
            bits = std::atoi(argv[i] + 5);
        }
    }
    const int bytesPerPixel = bits / 8;
    const unsigned stride = (static_cast<unsigned>(w) * bytesPerPixel + 3u) & ~3u;
    BmpFileHeader fileHeader;
    BmpInfoHeader info;
    MakeBitmapHeaders(w, topDown ? -h : h, fileHeader, info);
    const uint32_t masks = bitfields ? 12 : 0;
    fileHeader.bfOffBits = kBitmapHeadersBytes + masks;
    fileHeader.bfSize = fileHeader.bfOffBits + stride * h;
    info.biBitCount = static_cast<uint16_t>(bits);
    info.biCompression = bitfields ? 3 : 0;
    std::vector<unsigned char> out(kBitmapHeadersBytes + masks);
    EncodeBitmapHeaders(fileHeader, info, out.data());
    if (bitfields) {
        StoreLe32(&out[kBitmapHeadersBytes], swapped ? 0x000000FF : 0x00FF0000);
        StoreLe32(&out[kBitmapHeadersBytes + 4], 0x0000FF00);
        StoreLe32(&out[kBitmapHeadersBytes + 8], swapped ? 0x00FF0000 : 0x000000FF);
    }
    for (int stored = 0; stored < h; ++stored) {
        const int y = topDown ? h - 1 - stored : stored;  // y counts from the bottom
        for (int x = 0; x < w; ++x) {
            out.push_back(static_cast<unsigned char>(x * 7 + y * 3));
            out.push_back(static_cast<unsigned char>(y * 11 + 40));
            out.push_back(static_cast<unsigned char>((x ^ y) * 5 + 100));
            for (int extra = 3; extra < bytesPerPixel; ++extra) {
                out.push_back(255);
            }
        }
        for (unsigned pad = static_cast<unsigned>(w) * bytesPerPixel; pad < stride; ++pad) {
            out.push_back(0);
        }
    }
    FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
