#include "Win32Clipboard.h"

#include <cstring>
#include <vector>

#include "base/SystemErrorText.h"
#include "image/BitmapFile.h"
#include "image/SnapshotImage.h"

namespace {

constexpr int kOpenAttempts = 10;
constexpr DWORD kOpenPauseMs = 10;

std::string Refused(const char* what, DWORD error) {
    return std::string(what) + ": " + SystemErrorText(static_cast<long>(error)) + " (error " +
           std::to_string(error) + ")";
}

// Owns the opened clipboard until it is closed.
class OpenedClipboard {
public:
    explicit OpenedClipboard(HWND owner) {
        for (int attempt = 0; attempt < kOpenAttempts && !m_open; ++attempt) {
            m_open = OpenClipboard(owner) != FALSE;
            if (!m_open) {
                m_error = GetLastError();
                Sleep(kOpenPauseMs);
            }
        }
    }
    ~OpenedClipboard() {
        if (m_open) {
            CloseClipboard();
        }
    }
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;

    bool IsOpen() const { return m_open; }
    DWORD Error() const { return m_error; }

private:
    bool m_open = false;
    DWORD m_error = 0;
};

}  // namespace

std::string Win32Clipboard::Put(const CSnapshotImage& image) {
    if (!image.IsValid()) {
        return "there is no picture";
    }
    const std::vector<uint8_t> dib =
        PackedDib(image.FileHeader(), image.InfoHeader(), image.Pixels());
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, dib.size());
    if (memory == nullptr) {
        return Refused("cannot hold the picture for the clipboard", GetLastError());
    }
    void* locked = GlobalLock(memory);
    if (locked == nullptr) {
        const DWORD error = GetLastError();
        GlobalFree(memory);
        return Refused("cannot hold the picture for the clipboard", error);
    }
    std::memcpy(locked, dib.data(), dib.size());
    GlobalUnlock(memory);
    const OpenedClipboard clipboard(m_owner);
    if (!clipboard.IsOpen()) {
        GlobalFree(memory);
        return Refused("another program holds the clipboard open", clipboard.Error());
    }
    EmptyClipboard();
    // The clipboard owns the memory once it took it.
    if (SetClipboardData(CF_DIB, memory) == nullptr) {
        const DWORD error = GetLastError();
        GlobalFree(memory);
        return Refused("Windows refused the picture on the clipboard", error);
    }
    return {};
}
