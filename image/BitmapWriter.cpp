// BMP output: 14 bytes of file header and 40 bytes of info header, each
// field little-endian, then the pixel rows bottom-up, each padded to a
// multiple of 4 bytes. No colour table.
#include "SnapshotImage.h"
#include "framework/File.h"
#include "framework/FileException.h"

namespace {

// Stores values one after another and moves on by their size, so the order of the calls is the
// field order in the file. The buffer must have room for everything put into it.
class LittleEndianWriter {
public:
    explicit LittleEndianWriter(uint8_t* out) : m_out(out) {}
    void U16(uint16_t value) { Put(value, 2); }
    void U32(uint32_t value) { Put(value, 4); }
    void I32(int32_t value) { Put(static_cast<uint32_t>(value), 4); }

private:
    // The lowest byte goes first, whatever the machine's byte order: 0x4D42 with count 2 gives 42,
    // then 4D.
    void Put(uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            *m_out++ = static_cast<uint8_t>(value >> (8 * i));
        }
    }
    uint8_t* m_out;
};

// Fills 2 + 4 + 2 + 2 + 4 = 14 bytes.
void EncodeFileHeader(const BmpFileHeader& h, uint8_t* out) {
    LittleEndianWriter w(out);
    w.U16(h.bfType);
    w.U32(h.bfSize);
    w.U16(h.bfReserved1);
    w.U16(h.bfReserved2);
    w.U32(h.bfOffBits);
}

// Fills 12 + 4 + 24 = 40 bytes: three fields of 4 bytes, two of 2, then six of 4.
void EncodeInfoHeader(const BmpInfoHeader& h, uint8_t* out) {
    LittleEndianWriter w(out);
    w.U32(h.biSize);
    w.I32(h.biWidth);
    w.I32(h.biHeight);
    w.U16(h.biPlanes);
    w.U16(h.biBitCount);
    w.U32(h.biCompression);
    w.U32(h.biSizeImage);
    w.I32(h.biXPelsPerMeter);
    w.I32(h.biYPelsPerMeter);
    w.U32(h.biClrUsed);
    w.U32(h.biClrImportant);
}

}  // namespace

int CSnapshotImage::SaveBitmap(CFile& file) const {
    if (!m_bValid) {
        return IMG_NO_IMAGE;
    }
    uint8_t fileHeader[kBitmapFileHeaderBytes];
    uint8_t infoHeader[kBitmapInfoHeaderBytes];
    const BmpInfoHeader& info = m_bitmapInfo.bmiHeader;
    EncodeFileHeader(m_fileHeader, fileHeader);
    EncodeInfoHeader(info, infoHeader);
    // File errors become a result code here, though part of the picture may already be written by
    // then. Other exceptions pass through.
    try {
        file.Write(fileHeader, sizeof fileHeader);
        file.Write(infoHeader, sizeof infoHeader);
        if (info.biHeight > 0) {
            file.Write(m_pPixels, ImageSize(info.biWidth, info.biHeight));
        }
    } catch (const CFileException&) {
        return IMG_WRITE_ERROR;
    }
    return IMG_OK;
}
