#pragma once

// Every Win32 handle kind the programs hold, each owned by one
// UniqueHandle (base/UniqueHandle.h) that knows how to release it: no
// handle of ours is released by hand.

#include <windows.h>
// After windows.h.
#include <objbase.h>

#include "base/UniqueHandle.h"

// A handle kind that `Release` releases and null stands for none of.
template <typename Handle, auto Release>
struct ReleasedBy {
    using type = Handle;
    static type Invalid() noexcept { return nullptr; }
    static void Close(type handle) noexcept { Release(handle); }
};

// A kernel object (an event, a mutex, a process, a thread, a token).
using UniqueKernelHandle = UniqueHandle<ReleasedBy<HANDLE, &CloseHandle>>;

// A file opened by CreateFile (or a snapshot of CreateToolhelp32Snapshot),
// which fails with INVALID_HANDLE_VALUE.
struct FileHandleTraits {
    using type = HANDLE;
    static type Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void Close(type h) noexcept { CloseHandle(h); }
};
using UniqueFileHandle = UniqueHandle<FileHandleTraits>;

using UniqueHkey = UniqueHandle<ReleasedBy<HKEY, &RegCloseKey>>;

// Memory that a call hands out for LocalFree: a security descriptor, a
// SID, a SID's text, an argument list.
template <typename T = void>
using UniqueLocal = UniqueHandle<ReleasedBy<T*, &LocalFree>>;

// Memory for the clipboard, which owns it once it takes it.
using UniqueGlobal = UniqueHandle<ReleasedBy<HGLOBAL, &GlobalFree>>;

// A string a shell call hands out for CoTaskMemFree.
using UniqueCoTaskText = UniqueHandle<ReleasedBy<wchar_t*, &CoTaskMemFree>>;

using UniqueMenu = UniqueHandle<ReleasedBy<HMENU, &DestroyMenu>>;

// An icon loaded at a size of its own (LoadImage), not a shared one.
using UniqueIcon = UniqueHandle<ReleasedBy<HICON, &DestroyIcon>>;

// A pen, brush, font or bitmap, once no device context has it selected.
using UniqueGdiObject = UniqueHandle<ReleasedBy<HGDIOBJ, &DeleteObject>>;

// A memory device context (CreateCompatibleDC).
using UniqueMemoryDc = UniqueHandle<ReleasedBy<HDC, &DeleteDC>>;

// A window's device context (GetDC; no window, the screen's), given back
// with the window it came from.
class WindowDc {
public:
    explicit WindowDc(HWND window) : m_window(window), m_dc(GetDC(window)) {}
    ~WindowDc() {
        if (m_dc != nullptr) {
            ReleaseDC(m_window, m_dc);
        }
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;

    HDC Get() const { return m_dc; }

private:
    HWND m_window;
    HDC m_dc;
};

using UniqueScHandle = UniqueHandle<ReleasedBy<SC_HANDLE, &CloseServiceHandle>>;

// A started process's two handles (CreateProcess), each closed once.
struct UniqueProcessInformation {
    UniqueKernelHandle process;
    UniqueKernelHandle thread;
    DWORD processId = 0;
};
