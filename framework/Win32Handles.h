#pragma once

#include <windows.h>

#include "UniqueHandle.h"

// Handle kinds for UniqueHandle.
struct KernelHandleTraits {
    using type = HANDLE;
    static type Invalid() noexcept { return nullptr; }
    static void Close(type h) noexcept { CloseHandle(h); }
};
using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;

// A memory device context, deleted with the bitmap last selected into it.
struct MemoryDcTraits {
    using type = HDC;
    static type Invalid() noexcept { return nullptr; }
    static void Close(type dc) noexcept {
        HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
        DeleteDC(dc);
        if (bitmap != nullptr) {
            DeleteObject(bitmap);  // a stock bitmap is left alone
        }
    }
};
using UniqueMemoryDc = UniqueHandle<MemoryDcTraits>;
