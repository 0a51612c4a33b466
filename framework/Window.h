#pragma once

// The window base of our small framework: one window procedure for all our
// window classes binds the C++ object at WM_NCCREATE and forwards every
// message to its virtual WindowProc. No exception crosses the procedure.

#include <windows.h>

#include <string>

class CWnd {
public:
    CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    virtual ~CWnd();

    // Fills a CREATESTRUCT, lets PreCreateWindow adjust it, and creates the
    // window. `id` is the child ID, or the menu of a top-level window.
    BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                CWnd* parent, UINT_PTR id, DWORD exStyle = 0);
    virtual BOOL PreCreateWindow(CREATESTRUCTA& cs);

    // Offers a command to this window; TRUE when it was handled.
    virtual BOOL OnCmdMsg(UINT id, int code);

    HWND m_hWnd = nullptr;

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default processing of the message being handled.
    LRESULT Default();

public:
    // The procedure of every window class that RegisterWndClass makes.
    static LRESULT CALLBACK StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    struct CurrentMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    CurrentMessage m_current = {};
};

// Registers (once) a window class that routes to CWnd objects, with the
// given class style, cursor, background brush and icon; returns its name.
const char* RegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                             HICON icon = nullptr);

// Logs a failed call: its name, the system's words and the error code, to
// the debugger and to the program's failure sink (program/FailureLog.h).
void LogWin32Failure(const char* call, DWORD error);
// Logs the exception being handled, which a handler of `message` in
// `where` ("a window", "a dialog") let out; called in a catch block.
void LogEscapedException(const char* where, UINT message) noexcept;
