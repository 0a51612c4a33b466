#include "SnapshotImage.h"

#include "BitmapFile.h"
#include "base/FileException.h"

CSnapshotImage::CSnapshotImage(const PictureSize& size, BufferAllocator& allocator)
    : m_fileHeader(), m_bitmapInfo(), m_allocator(allocator) {
    Allocate(size);
}

CSnapshotImage::~CSnapshotImage() {
    if (m_pPixels != nullptr) {
        m_allocator.Release(m_pPixels);
    }
    if (m_pWork != nullptr) {
        m_allocator.Release(m_pWork);
    }
}

int CSnapshotImage::Allocate(const PictureSize& size) {
    m_bValid = 0;
    MakeBitmapHeaders(size.cx, size.cy, m_fileHeader, m_bitmapInfo.bmiHeader);
    const uint32_t imageSize = ImageSize(size.cx, size.cy);
    m_nPixelCapacity = imageSize;
    m_pPixels = m_allocator.Allocate(imageSize);
    if (m_pPixels == nullptr) {
        m_nPixelCapacity = 0;
        m_bitmapInfo.bmiHeader.biWidth = 0;
        m_bitmapInfo.bmiHeader.biHeight = 0;
        return IMG_NO_MEMORY;
    }
    return IMG_OK;
}

int CSnapshotImage::GetSize(PictureSize& size) const {
    if (!m_bValid) {
        return IMG_NO_IMAGE;
    }
    size.cx = m_bitmapInfo.bmiHeader.biWidth;
    size.cy = m_bitmapInfo.bmiHeader.biHeight;
    return IMG_OK;
}

// A buffer that an unusually large file grew past `retained` bytes is given
// back at the first load that needs no more than that, so one odd file does
// not hold its memory for the rest of the run. If the smaller buffer can't
// be had, the large one serves on.
bool CSnapshotImage::FitBuffer(uint8_t*& buffer, uint32_t& capacity, uint32_t bytes,
                               uint32_t retained) {
    const bool oversized = capacity > retained && bytes <= retained;
    if (bytes <= capacity && buffer != nullptr && !oversized) {
        return true;
    }
    uint8_t* fitted = m_allocator.Allocate(bytes);
    if (fitted == nullptr) {
        return bytes <= capacity && buffer != nullptr;
    }
    if (buffer != nullptr) {
        m_allocator.Release(buffer);
    }
    buffer = fitted;
    capacity = bytes;
    return true;
}

int CSnapshotImage::SaveBitmap(CFile& file) const {
    if (!m_bValid) {
        return IMG_NO_IMAGE;
    }
    try {
        WriteBitmapFile(file, m_fileHeader, m_bitmapInfo.bmiHeader, m_pPixels);
    } catch (const CFileException&) {
        return IMG_WRITE_ERROR;
    }
    return IMG_OK;
}
