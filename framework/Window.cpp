#include "Window.h"

#include <cstdio>
#include <exception>
#include <mutex>
#include <set>
#include <string>

#include "base/win32/WideText.h"
#include "program/FailureLog.h"

namespace {

HINSTANCE ModuleInstance() {
    return GetModuleHandleW(nullptr);
}

}  // namespace

void LogEscapedException(const char* where, UINT message) noexcept {
    try {
        std::string what = "an unknown exception";
        try {
            throw;
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        char line[160];
        std::snprintf(line, sizeof line, "%s's handler of message 0x%x let out: ", where, message);
        OutputDebugStringA(("kelvaro: " + std::string(line) + what + "\n").c_str());
        LogFailureLine(line + what);
    } catch (...) {
        // Out of memory for the line: nothing more can be told.
    }
}

void LogWin32Failure(const char* call, DWORD error) {
    const SystemFailure failure{"", call, static_cast<long>(error)};
    OutputDebugStringA(("kelvaro: " + LogWords(failure) + "\n").c_str());
    LogFailure(failure);
}

const char* RegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
    static std::mutex mutex;
    static std::set<std::string> names;
    char name[96];
    std::snprintf(name, sizeof name, "Kelvaro:%x:%p:%p:%p", classStyle, static_cast<void*>(cursor),
                  static_cast<void*>(background), static_cast<void*>(icon));
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = names.find(name);
    if (found != names.end()) {
        return found->c_str();
    }
    const std::wstring wideName = WideFromUtf8(name);
    WNDCLASSW wc = {};
    wc.style = classStyle;
    wc.lpfnWndProc = CWnd::StaticWindowProc;
    wc.hInstance = ModuleInstance();
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = wideName.c_str();
    if (!RegisterClassW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        LogWin32Failure("RegisterClassW", GetLastError());
    }
    return names.insert(name).first->c_str();
}

CWnd::~CWnd() {
    if (m_hWnd != nullptr && IsWindow(m_hWnd)) {
        // The window outlives this object only by mistake: unbind it first.
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
}

BOOL CWnd::PreCreateWindow(CREATESTRUCTA& cs) {
    if (cs.lpszClass == nullptr) {
        cs.lpszClass = RegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW),
                                        reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    }
    return TRUE;
}

BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT_PTR id, DWORD exStyle) {
    CREATESTRUCTA cs = {};
    cs.lpCreateParams = this;
    cs.hInstance = ModuleInstance();
    cs.hMenu = reinterpret_cast<HMENU>(id);
    cs.hwndParent = parent ? parent->m_hWnd : nullptr;
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    if (!PreCreateWindow(cs)) {
        return FALSE;
    }
    // Names are UTF-8 here; the window is a wide one, so that its texts
    // reach it whole whatever the system's ANSI code page.
    const std::wstring wideClass = WideFromUtf8(cs.lpszClass != nullptr ? cs.lpszClass : "");
    const std::wstring wideName = WideFromUtf8(cs.lpszName != nullptr ? cs.lpszName : "");
    HWND hwnd = CreateWindowExW(cs.dwExStyle, wideClass.c_str(),
                                cs.lpszName != nullptr ? wideName.c_str() : nullptr,
                                static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx, cs.cy,
                                cs.hwndParent, cs.hMenu, cs.hInstance, this);
    if (hwnd == nullptr) {
        LogWin32Failure("CreateWindowExW", GetLastError());
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::OnCmdMsg(UINT, int) {
    return FALSE;
}

LRESULT CWnd::WindowProc(UINT, WPARAM, LPARAM) {
    return Default();
}

LRESULT CWnd::Default() {
    return DefWindowProcW(m_hWnd, m_current.message, m_current.wParam, m_current.lParam);
}

LRESULT CWnd::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    const CurrentMessage saved = m_current;
    m_current = {message, wParam, lParam};
    LRESULT result = 0;
    try {
        result = WindowProc(message, wParam, lParam);
    } catch (...) {
        LogEscapedException("a window", message);
    }
    m_current = saved;
    return result;
}

LRESULT CALLBACK CWnd::StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* created =
            static_cast<CWnd*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        created->m_hWnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    auto* self = reinterpret_cast<CWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    const LRESULT result = self->Dispatch(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->m_hWnd = nullptr;
    }
    return result;
}
