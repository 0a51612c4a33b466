#pragma once

// The memory device context that CSnapshotImage::Render draws into, and the
// rule for the device bitmaps Render makes: the DC owns the bitmap selected
// into it. Each Render deletes the bitmap it replaces; closing the
// UniqueRenderTarget deletes the DC together with the last one. Nothing else
// keeps a handle to those bitmaps. Both halves of the rule live in
// SnapshotImageRender_win.cpp.

#include <windows.h>

#include "base/UniqueHandle.h"

struct RenderTargetTraits {
    using type = HDC;
    static type Invalid() noexcept { return nullptr; }
    static void Close(type memoryDc) noexcept;
};
using UniqueRenderTarget = UniqueHandle<RenderTargetTraits>;
