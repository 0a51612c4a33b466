// Feeds arbitrary bytes to kelvaro-raw pack's picture decoding (its own BMP
// header checks, then stb_image's PNG, JPEG and BMP decoders): no crash, no
// access outside a buffer; what decodes has the rows its size says.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "PictureDecoder.h"
#include "image/PixelLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const BgrPicture picture = DecodePicture(std::vector<uint8_t>(data, data + size));
        if (picture.rows.size() != static_cast<size_t>(picture.height) * RowStride(picture.width)) {
            std::abort();
        }
    } catch (const std::runtime_error&) {
        // A refusal with its reason: what the tool says and exits 1 on.
    }
    return 0;
}
