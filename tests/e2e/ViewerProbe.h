#pragma once

// Drives kelvaro.exe from outside, as the driver and a user would: starts
// it, presses the snapshot button with camsim, and inspects its windows the
// way another process can (window styles and rectangles, the status bar
// through the program's memory, scroll positions through the view's query
// message, pixels from the screen).

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct ProbeResult {
    bool ok;
    std::string detail;
};

class ViewerProbe {
public:
    ViewerProbe();
    ~ViewerProbe();
    ViewerProbe(const ViewerProbe&) = delete;
    ViewerProbe& operator=(const ViewerProbe&) = delete;

    // Starts kelvaro.exe and waits until it is ready (its events exist).
    bool Start();
    // Runs kelvaro.exe to its end (at most 10 s); its exit code, or -1.
    int Launch() const;
    // Signals the exit event and waits for the process to end.
    bool Stop();
    HANDLE Process() const { return m_process; }

    // Runs camsim with the arguments; its exit code.
    int Camsim(const std::string& args) const;
    // Writes a raw snapshot file, copies it to the driver's path, sets the
    // status to 3 and waits until the viewer answered 2.
    bool Snap(const std::vector<uint8_t>& raw);
    // The same without camsim: writes the file and the status directly, as
    // the driver does (for long runs, where starting processes would count).
    bool SnapDirect(const std::vector<uint8_t>& raw);
    // The driver's two steps alone: the raw file, and the status value.
    static bool WriteRawFile(const std::vector<uint8_t>& raw);
    static bool WriteStatus(DWORD status);
    // Waits until the camera's SnapShotStatus reads `status`.
    static bool WaitForStatus(DWORD status, int timeoutMs);
    // Waits for the viewer's answer 2 and for the show to end.
    bool WaitShown();

    HWND Frame() const;
    HWND View() const;
    bool FrameVisible() const;
    bool FrameTopmost() const;
    SIZE ClientSize(HWND window) const;
    std::string StatusPane(int index) const;
    // The length of a pane's text, which needs no access to the process's
    // memory.
    int StatusPaneLength(int index) const;
    // A pane's rectangle in the status bar's client area.
    RECT StatusPaneRect(int index) const;
    // A scroll-bar value: field 0 position, 1 page, 2 largest position.
    int Scroll(int bar, int field) const;
    // The colour on screen at a point of the view's client area.
    COLORREF ScreenPixel(int x, int y) const;

    std::string TempPath(const std::string& name) const;

private:
    std::string m_exe;
    std::string m_camsim;
    HANDLE m_process = nullptr;
};

// Polls `done` every 10 ms for up to `timeoutMs`.
template <typename F>
bool Eventually(F done, int timeoutMs = 15000) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > static_cast<DWORD>(timeoutMs)) {
            return false;
        }
        Sleep(10);
    }
    return true;
}

// A window of class #32770 (a dialog or message box) owned by `owner`.
HWND FindOwnedDialog(HWND owner, const char* title = nullptr);
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);
// Reads a file that was just moved into place, trying again for up to 5 s
// while Wine's MoveFileEx still holds the handle it renamed through, for a
// moment, without read sharing.
std::vector<std::uint8_t> ReadMovedFile(const std::string& path);
bool FileExists(const std::string& path);
// Makes the folder, or deletes the files in it.
void EmptyFolder(const std::string& folder);
// "%LOCALAPPDATA%\Kelvaro\<name>", where the programs keep their logs.
std::string KelvaroLogPath(const std::string& name);
// What a file holds past its first `offset` bytes, as text.
std::string FileTextSince(const std::string& path, size_t offset);
