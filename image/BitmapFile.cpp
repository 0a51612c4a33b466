/*
 * Converts the two BMP headers between plain structs and their 54 file bytes, and puts a 24-bit
 * picture out as a file or as a packed DIB. WriteBitmapFile and PackedDib both go through
 * EncodeBitmapHeaders, so for the same input the DIB equals the file from byte 14 on.
 * DecodeBitmapHeaders reads the same offsets back, so a change to the layout in one needs the same
 * change in the other.
 */
#include "BitmapFile.h"

#include "LittleEndian.h"
#include "PixelLayout.h"
#include "base/File.h"

void MakeBitmapHeaders(int32_t width, int32_t height, BmpFileHeader& fileHeader,
                       BmpInfoHeader& infoHeader) {
    infoHeader.biSize = kBitmapInfoHeaderBytes;
    infoHeader.biWidth = width;
    infoHeader.biHeight = height;
    infoHeader.biPlanes = 1;
    infoHeader.biBitCount = 24;
    infoHeader.biCompression = 0;
    // Zero is allowed here for uncompressed pixels; bfSize below carries the real total.
    infoHeader.biSizeImage = 0;
    infoHeader.biXPelsPerMeter = kPelsPerMeter;
    infoHeader.biYPelsPerMeter = kPelsPerMeter;
    infoHeader.biClrUsed = 0;
    infoHeader.biClrImportant = 0;

    fileHeader.bfType = kBitmapFileType;
    // A 2 x 2 picture has rows of 6 bytes padded to 8, so bfSize is 16 + 54 = 70.
    fileHeader.bfSize = ImageSize(width, height) + kBitmapHeadersBytes;
    fileHeader.bfReserved1 = 0;
    fileHeader.bfReserved2 = 0;
    fileHeader.bfOffBits = kBitmapHeadersBytes;
}

// Stores field by field because the struct can't be copied whole: the compiler pads BmpFileHeader
// after bfType, while the file has bfSize at offset 2.
void EncodeBitmapHeaders(const BmpFileHeader& f, const BmpInfoHeader& i,
                         uint8_t out[kBitmapHeadersBytes]) {
    StoreLe16(out + 0, f.bfType);
    StoreLe32(out + 2, f.bfSize);
    StoreLe16(out + 6, f.bfReserved1);
    StoreLe16(out + 8, f.bfReserved2);
    StoreLe32(out + 10, f.bfOffBits);
    uint8_t* info = out + kBitmapFileHeaderBytes;
    StoreLe32(info + 0, i.biSize);
    StoreLe32(info + 4, static_cast<uint32_t>(i.biWidth));
    // The cast keeps the bit pattern, so a height of -2 is stored as FE FF FF FF and decodes to -2
    // again.
    StoreLe32(info + 8, static_cast<uint32_t>(i.biHeight));
    StoreLe16(info + 12, i.biPlanes);
    StoreLe16(info + 14, i.biBitCount);
    StoreLe32(info + 16, i.biCompression);
    StoreLe32(info + 20, i.biSizeImage);
    StoreLe32(info + 24, static_cast<uint32_t>(i.biXPelsPerMeter));
    StoreLe32(info + 28, static_cast<uint32_t>(i.biYPelsPerMeter));
    StoreLe32(info + 32, i.biClrUsed);
    StoreLe32(info + 36, i.biClrImportant);
}

void DecodeBitmapHeaders(const uint8_t bytes[kBitmapHeadersBytes], BmpFileHeader& f,
                         BmpInfoHeader& i) {
    f.bfType = LoadLe16(bytes + 0);
    f.bfSize = LoadLe32(bytes + 2);
    f.bfReserved1 = LoadLe16(bytes + 6);
    f.bfReserved2 = LoadLe16(bytes + 8);
    f.bfOffBits = LoadLe32(bytes + 10);
    const uint8_t* info = bytes + kBitmapFileHeaderBytes;
    i.biSize = LoadLe32(info + 0);
    i.biWidth = static_cast<int32_t>(LoadLe32(info + 4));
    i.biHeight = static_cast<int32_t>(LoadLe32(info + 8));
    i.biPlanes = LoadLe16(info + 12);
    i.biBitCount = LoadLe16(info + 14);
    i.biCompression = LoadLe32(info + 16);
    i.biSizeImage = LoadLe32(info + 20);
    i.biXPelsPerMeter = static_cast<int32_t>(LoadLe32(info + 24));
    i.biYPelsPerMeter = static_cast<int32_t>(LoadLe32(info + 28));
    i.biClrUsed = LoadLe32(info + 32);
    i.biClrImportant = LoadLe32(info + 36);
}

void WriteBitmapFile(CFile& file, const BmpFileHeader& fileHeader, const BmpInfoHeader& infoHeader,
                     const uint8_t* pixels) {
    uint8_t headers[kBitmapHeadersBytes];
    EncodeBitmapHeaders(fileHeader, infoHeader, headers);
    file.Write(headers, kBitmapFileHeaderBytes);
    file.Write(headers + kBitmapFileHeaderBytes, kBitmapInfoHeaderBytes);
    // With a zero or negative height `pixels` isn't touched and the output is the 54 header bytes
    // alone.
    if (infoHeader.biHeight > 0) {
        file.Write(pixels, ImageSize(infoHeader.biWidth, infoHeader.biHeight));
    }
}

std::vector<uint8_t> PackedDib(const BmpFileHeader& fileHeader, const BmpInfoHeader& infoHeader,
                               const uint8_t* pixels) {
    uint8_t headers[kBitmapHeadersBytes];
    EncodeBitmapHeaders(fileHeader, infoHeader, headers);
    // Starting 14 bytes in drops the file header, so fileHeader has no effect on the result.
    std::vector<uint8_t> dib(headers + kBitmapFileHeaderBytes, headers + kBitmapHeadersBytes);
    if (infoHeader.biHeight > 0) {
        dib.insert(dib.end(), pixels, pixels + ImageSize(infoHeader.biWidth, infoHeader.biHeight));
    }
    return dib;
}
