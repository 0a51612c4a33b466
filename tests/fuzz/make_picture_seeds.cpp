// Writes one small picture of each kind kelvaro-raw pack decodes into the
// folder given: PNG in grey, RGB and RGBA; JPEG in grey and RGB; BMP of 8
// bits with a palette, 24 and 32 bits.
//   make_picture_seeds FOLDER
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "image/LittleEndian.h"

namespace {

// The values wrap at 256 and neighbours differ: bytes 0 to 6 are 0, 37, 74 up to 222, and byte 7
// is 259 + 1 = 260, stored as 4.
std::vector<uint8_t> Pixels(int width, int height, int channels) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * channels);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<uint8_t>(i * 37 + i / 7);
    }
    return pixels;
}

// stb writes no palette BMP: an 8-bit one by hand, 4 x 3 of 4 colours.
std::vector<uint8_t> PaletteBmp() {
    const int width = 4;
    const int height = 3;
    // File header, info header and four palette entries: 14 + 40 + 16 = 70, where the pixels
    // start. With 12 pixel bytes the file is 82 long; rows of 4 bytes need no padding.
    const uint32_t offset = 14 + 40 + 4 * 4;
    std::vector<uint8_t> out = {'B', 'M'};
    AppendLe32(out, offset + width * height);
    AppendLe32(out, 0);
    AppendLe32(out, offset);
    for (const uint32_t field : {40u, uint32_t(width), uint32_t(height)}) {
        AppendLe32(out, field);
    }
    AppendLe16(out, 1);
    AppendLe16(out, 8);
    for (const uint32_t field : {0u, uint32_t(width * height), 2835u, 2835u, 4u, 4u}) {
        AppendLe32(out, field);
    }
    // Written low byte first, an entry lies as blue, green, red, zero: 0xFF0000 becomes 00 00 FF
    // 00, which is red.
    for (const uint32_t colour : {0x000000u, 0xFF0000u, 0x00FF00u, 0x0000FFu}) {
        AppendLe32(out, colour);
    }
    for (int i = 0; i < width * height; ++i) {
        out.push_back(static_cast<uint8_t>(i % 4));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_picture_seeds FOLDER\n", stderr);
        return 2;
    }
    // The folder must exist already, as nothing here creates it.
    const std::string folder = std::string(argv[1]) + "/";
    bool ok = true;
    // Width 9 gives RGB rows of 27 bytes, which a BMP pads to 28, so the padded case is among the
    // seeds.
    for (const int channels : {1, 3, 4}) {
        const std::vector<uint8_t> pixels = Pixels(9, 7, channels);
        const std::string name = folder + "seed-" + std::to_string(channels);
        // Once a write has failed, ok skips the later ones and the exit code becomes 1.
        ok = ok &&
             stbi_write_png((name + ".png").c_str(), 9, 7, channels, pixels.data(), 9 * channels);
        if (channels != 4) {
            ok = ok && stbi_write_jpg((name + ".jpg").c_str(), 9, 7, channels, pixels.data(), 90);
        } else {
            ok = ok && stbi_write_bmp((name + ".bmp").c_str(), 9, 7, 4, pixels.data());
        }
        if (channels == 3) {
            ok = ok && stbi_write_bmp((name + ".bmp").c_str(), 9, 7, 3, pixels.data());
        }
    }
    const std::vector<uint8_t> palette = PaletteBmp();
    std::FILE* file = std::fopen((folder + "seed-palette.bmp").c_str(), "wb");
    ok = ok && file != nullptr &&
         std::fwrite(palette.data(), 1, palette.size(), file) == palette.size();
    if (file != nullptr) {
        // Buffered bytes may reach the disk only at the close, so its result counts too. The call
        // stands before ok so that the file is closed even after a failure.
        ok = std::fclose(file) == 0 && ok;
    }
    return ok ? 0 : 1;
}
