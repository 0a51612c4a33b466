/*
 * Turns the picture into a device bitmap held by a memory DC, and frees it again. Each successful
 * Render deletes the bitmap it displaces and Close deletes the last one, so a DC holds one
 * rendered bitmap at a time.
 */
#include <windows.h>

#include "RenderTarget_win.h"
#include "SnapshotImage.h"

namespace {

BITMAPINFO ToPlatform(const BmpInfoHeader& h) {
    BITMAPINFO info = {};
    // biSize is the platform structure's own size rather than a copy of the record's field.
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = h.biWidth;
    info.bmiHeader.biHeight = h.biHeight;
    info.bmiHeader.biPlanes = h.biPlanes;
    info.bmiHeader.biBitCount = h.biBitCount;
    info.bmiHeader.biCompression = h.biCompression;
    info.bmiHeader.biSizeImage = h.biSizeImage;
    info.bmiHeader.biXPelsPerMeter = h.biXPelsPerMeter;
    info.bmiHeader.biYPelsPerMeter = h.biYPelsPerMeter;
    info.bmiHeader.biClrUsed = h.biClrUsed;
    info.bmiHeader.biClrImportant = h.biClrImportant;
    return info;
}

}  // namespace

int CSnapshotImage::Render(HDC hdc, HDC hMemDC) const {
    if (!m_bValid) {
        return IMG_NO_IMAGE;
    }
    // Tested before the bitmap is made, so this return has nothing to free.
    if (GetObjectType(hMemDC) != OBJ_MEMDC) {
        return IMG_NOT_MEMORY_DC;
    }
    const BITMAPINFO info = ToPlatform(m_bitmapInfo.bmiHeader);
    HBITMAP bitmap =
        CreateDIBitmap(hdc, &info.bmiHeader, CBM_INIT, m_pPixels, &info, DIB_RGB_COLORS);
    if (bitmap == nullptr) {
        return IMG_NO_BITMAP;
    }
    // The memory DC owns the bitmap from here on (RenderTarget_win.h); the one
    // it replaces (or the DC's stock bitmap, which DeleteObject leaves alone)
    // is released.
    HGDIOBJ previous = SelectObject(hMemDC, bitmap);
    // The DC didn't take the bitmap, so it is still owned here and would leak without the delete.
    if (previous == nullptr || previous == HGDI_ERROR) {
        DeleteObject(bitmap);
        return IMG_NO_BITMAP;
    }
    DeleteObject(previous);
    return IMG_OK;
}

void RenderTargetTraits::Close(HDC memoryDc) noexcept {
    // The handle must be fetched while the DC exists, but deleted after it, because GDI doesn't
    // delete a bitmap that is still selected into a DC.
    HGDIOBJ lastRendered = GetCurrentObject(memoryDc, OBJ_BITMAP);
    DeleteDC(memoryDc);
    if (lastRendered != nullptr) {
        DeleteObject(lastRendered);  // a stock bitmap is left alone
    }
}
