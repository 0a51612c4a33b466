#pragma once

// One snapshot picture in memory, held as a 24-bit device-independent bitmap:
// the BMP file and info headers that describe it, the pixel rows in the
// layout of PixelLayout.h, and a work buffer for the raw reader.
//
// Both buffers grow: an operation that needs more than the capacity
// allocates exactly what it needs and drops the old content; one that needs
// no more reuses the buffer as it is. The one exception is a buffer grown
// beyond what the camera's largest snapshot needs (kRetainedPixelBytes,
// kRetainedWorkBytes): the next load that fits within that gives it back. While m_bValid is set,
// the pixel capacity covers the image size of (biWidth, biHeight) and bfSize equals that image size
// + 54.
//
// No operation throws; each returns an ImageResult. The record has no lock:
// callers must not run another operation on it while LoadRaw runs.

#include <cstdint>

#include "BitmapHeaders.h"
#include "BufferAllocator.h"
#include "ImageResult.h"
#include "PixelLayout.h"
#include "base/Object.h"

class CFile;

#if defined(_WIN32)
struct HDC__;
typedef HDC__* HDC;
#endif

class CSnapshotImage : public CObject {
public:
    // The camera's largest picture, 1280 x 960, and the work buffer of its
    // largest payload, a 640 x 480 picture.
    static constexpr uint32_t kRetainedPixelBytes = 1280 * 960 * 3;
    static constexpr uint32_t kRetainedWorkBytes = 640 * 480 * 3;

    // Prepares an empty, invalid picture of the given size. A failed
    // allocation leaves an image without pixels that a later load can fill.
    explicit CSnapshotImage(const PictureSize& size,
                            BufferAllocator& allocator = DefaultBufferAllocator());
    ~CSnapshotImage() override;

    int Allocate(const PictureSize& size);
    int GetSize(PictureSize& size) const;

    // Reads a raw snapshot file (RawSnapshotFormat.h) from its start.
    int LoadRaw(CFile& file);
    // Writes the picture as a BMP file at the file's position.
    int SaveBitmap(CFile& file) const;
#if defined(_WIN32)
    // Makes a device bitmap of the picture for hdc's device and selects it
    // into the memory DC, deleting the bitmap it replaces; the DC owns the
    // new one (RenderTarget_win.h).
    int Render(HDC hdc, HDC hMemDC) const;
#endif

    // The fixed-ratio upscaler (SnapshotUpscaler.cpp); reads and writes only
    // the two buffers it is given.
    static void ScaleUp(const uint8_t* src, uint8_t* dst, int32_t srcW, int32_t srcH, int32_t dstW,
                        int32_t dstH);

    // Read-only views for tests, tools and benchmarks.
    const BmpFileHeader& FileHeader() const {
        return m_fileHeader;
    }
    const BmpInfoHeader& InfoHeader() const {
        return m_bitmapInfo.bmiHeader;
    }
    const uint8_t* Pixels() const {
        return m_pPixels;
    }
    uint32_t PixelCapacity() const {
        return m_nPixelCapacity;
    }
    uint32_t WorkCapacity() const {
        return m_nWorkCapacity;
    }
    bool IsValid() const {
        return m_bValid != 0;
    }

private:
    // Makes the buffer hold at least `bytes`, growing it to exactly that, or
    // shrinking it when it holds more than `retained` and `bytes` fit in
    // that; false when no buffer of that size can be had.
    bool FitBuffer(uint8_t*& buffer, uint32_t& capacity, uint32_t bytes, uint32_t retained);

    BmpFileHeader m_fileHeader;
    BmpInfo m_bitmapInfo;
    uint8_t* m_pPixels = nullptr;
    uint32_t m_nPixelCapacity = 0;
    int32_t m_bValid = 0;
    uint8_t* m_pWork = nullptr;
    uint32_t m_nWorkCapacity = 0;
    BufferAllocator& m_allocator;
};
