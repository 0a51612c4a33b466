/*
 * Puts a snapshot on the clipboard as a device-independent bitmap and returns an empty string, or
 * the reason it could not. The bitmap is copied into global memory and the present owner is probed
 * before the clipboard is opened, so it is held open only briefly, and a failure up to there
 * leaves the old content in place.
 */
#include "Win32Clipboard.h"

#include <cstring>
#include <vector>

#include "base/SystemFailure.h"
#include "base/win32/Handles.h"
#include "image/BitmapFile.h"
#include "image/SnapshotImage.h"

namespace {

constexpr int kOpenAttempts = 10;
constexpr DWORD kOpenPauseMs = 10;
constexpr UINT kOwnerAnswerMs = 1000;

std::string Refused(const char* what, const char* call, DWORD error) {
    return LogWords({what, call, static_cast<long>(error)});
}

// Owns the opened clipboard until it is closed.
class OpenedClipboard {
public:
    explicit OpenedClipboard(HWND owner) {
        // Another program may have the clipboard open for a moment, so it is tried up to 10 times
        // with a 10 ms pause after each failure, about 100 ms in all; m_error keeps the last
        // failure's code.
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

// Why the clipboard's owner, another program's window, can't be asked to
// let go of it: it answers no message. "" when it answers, or there is
// none.
std::string OwnerThatDoesntAnswer(HWND ours) {
    const HWND owner = GetClipboardOwner();
    if (owner == nullptr || owner == ours) {
        return {};
    }
    DWORD_PTR answer = 0;
    // WM_NULL asks for nothing: a reply within 1000 ms just shows that the owner's thread handles
    // messages. EmptyClipboard later sends the owner WM_DESTROYCLIPBOARD and would wait on a
    // window that doesn't.
    if (SendMessageTimeoutW(owner, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, kOwnerAnswerMs,
                            &answer) != 0) {
        return {};
    }
    DWORD process = 0;
    GetWindowThreadProcessId(owner, &process);
    return "the program that holds the clipboard (process " + std::to_string(process) +
           ") doesn't answer; its copy stays there";
}

}  // namespace

std::string Win32Clipboard::Put(const CSnapshotImage& image) {
    if (!image.IsValid()) {
        return "there is no picture";
    }
    const std::vector<uint8_t> dib =
        PackedDib(image.FileHeader(), image.InfoHeader(), image.Pixels());
    // SetClipboardData needs movable memory, and it has to be unlocked before it is handed over.
    UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, dib.size()));
    if (!memory) {
        return Refused("cannot hold the picture for the clipboard", "GlobalAlloc", GetLastError());
    }
    void* locked = GlobalLock(memory.Get());
    if (locked == nullptr) {
        return Refused("cannot hold the picture for the clipboard", "GlobalLock", GetLastError());
    }
    std::memcpy(locked, dib.data(), dib.size());
    GlobalUnlock(memory.Get());
    if (const std::string hung = OwnerThatDoesntAnswer(m_owner); !hung.empty()) {
        return hung;
    }
    const OpenedClipboard clipboard(m_owner);
    if (!clipboard.IsOpen()) {
        return Refused("another program holds the clipboard open", "OpenClipboard",
                       clipboard.Error());
    }
    EmptyClipboard();
    // On failure the block is still ours and is freed on return, but the old content is already
    // gone.
    if (SetClipboardData(CF_DIB, memory.Get()) == nullptr) {
        return Refused("Windows refused the picture on the clipboard", "SetClipboardData",
                       GetLastError());
    }
    // The clipboard owns the memory once it took it.
    memory.Release();
    return {};
}
