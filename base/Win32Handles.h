/*
 * Binds three kinds of Win32 handle to the owning template, each by the value that stands for no
 * handle and the call that releases it.
 */
#pragma once

#include <windows.h>

#include "UniqueHandle.h"

// The Win32 handle kinds for UniqueHandle.
struct KernelHandleTraits {
    using type = HANDLE;
    // Fits calls that fail with null, such as CreateEventA; INVALID_HANDLE_VALUE would count as a
    // handle here.
    static type Invalid() noexcept { return nullptr; }
    static void Close(type h) noexcept { CloseHandle(h); }
};
using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;

// A file opened by CreateFileA, which fails with INVALID_HANDLE_VALUE.
struct FileHandleTraits {
    using type = HANDLE;
    static type Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void Close(type h) noexcept { CloseHandle(h); }
};
using UniqueFileHandle = UniqueHandle<FileHandleTraits>;

struct HkeyTraits {
    using type = HKEY;
    static type Invalid() noexcept { return nullptr; }
    static void Close(type key) noexcept { RegCloseKey(key); }
};
using UniqueHkey = UniqueHandle<HkeyTraits>;
