/*
 * Drives a separately running viewer process from a test and reads back what it shows. A test
 * starts the viewer, hands it a raw snapshot either through the camsim program or by writing the
 * driver's file and registry status itself, and then waits until the refresh event is reset before
 * it looks at panes, scroll values or pixels. Windows are looked up again on each query, so the
 * one lasting handle is that of the process, which Start sets and Stop closes. The free functions
 * find dialogs and handle the files that tests compare.
 */
#include "ViewerProbe.h"

#include "base/win32/WideText.h"

#include <shlobj.h>

#include <commctrl.h>

#include <cstdio>

#include "monitor/CameraDriverInterface.h"
#include "monitor/Win32TestSupport.h"

namespace {

// Carries the question into the EnumWindows callback and the answer out of it. A null title
// accepts any title.
struct OwnedSearch {
    HWND owner;
    const char* title;
    HWND found;
};

// Returning TRUE moves on to the next window and FALSE ends the enumeration, so the first match
// wins. Titles are compared exactly, and at most 127 characters are read, so a longer title can't
// match.
BOOL CALLBACK MatchOwned(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<OwnedSearch*>(data);
    char cls[32] = {};
    GetClassNameA(window, cls, sizeof cls);
    if (std::string(cls) != "#32770" || GetWindow(window, GW_OWNER) != search->owner ||
        !IsWindowVisible(window)) {
        return TRUE;
    }
    if (search->title != nullptr) {
        char text[128] = {};
        GetWindowTextA(window, text, sizeof text);
        if (std::string(text) != search->title) {
            return TRUE;
        }
    }
    search->found = window;
    return FALSE;
}

}  // namespace

HWND FindOwnedDialog(HWND owner, const char* title) {
    OwnedSearch search = {owner, title, nullptr};
    // EnumWindows also returns FALSE when the callback stops it early, so the result is taken from
    // the struct; it stays null when nothing matched.
    EnumWindows(MatchOwned, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A file that can't be opened and an empty file both give an empty vector; callers can't tell them
// apart.
std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return bytes;
    }
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    std::fclose(file);
    return bytes;
}

std::vector<uint8_t> ReadMovedFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    // Emptiness is the sign to try again, so a file that really is empty costs the full 5 seconds
    // before it is returned as such.
    Eventually([&] { return !(bytes = ReadWholeFile(path)).empty(); }, 5000);
    return bytes;
}

bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void EmptyFolder(const std::string& folder) {
    CreateDirectoryA(folder.c_str(), nullptr);
    WIN32_FIND_DATAA found = {};
    const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        // The pattern also matches ".", ".." and subfolders. DeleteFileA fails on directories, so
        // these stay and the loop goes on.
        DeleteFileA((folder + "\\" + found.cFileName).c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

std::string KelvaroLogPath(const std::string& name) {
    char path[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, path);
    return std::string(path) + "\\Kelvaro\\" + name;
}

std::string FileTextSince(const std::string& path, size_t offset) {
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    // The check keeps the start iterator inside the data: with 10 bytes, offset 7 gives the last
    // three, while 10 or more gives an empty string, as does a missing file.
    return offset < bytes.size() ? std::string(bytes.begin() + offset, bytes.end()) : std::string();
}

ViewerProbe::ViewerProbe()
    : m_exe(WindowsPathFromEnvironment("KELVARO_EXE")),
      m_camsim(WindowsPathFromEnvironment("KELVARO_CAMSIM")) {}

ViewerProbe::~ViewerProbe() {
    if (m_process != nullptr) {
        Stop();
    }
}

// Overwrites m_process, so a viewer started earlier must be stopped first. If the wait fails the
// handle is kept, and Stop or the destructor still ends the process.
bool ViewerProbe::Start() {
    m_process = StartProcess("\"" + m_exe + "\"");
    if (m_process == nullptr) {
        return false;
    }
    return Camsim("wait-viewer --timeout 20000") == 0;
}

int ViewerProbe::Launch() const {
    return RunProcess("\"" + m_exe + "\"");
}

// True means the viewer ended by itself within 10 seconds, or that none was running. A viewer that
// had to be terminated gives false, but the handle is closed either way.
bool ViewerProbe::Stop() {
    if (m_process == nullptr) {
        return true;
    }
    Camsim("signal exit");
    const bool ended = WaitForSingleObject(m_process, 10000) == WAIT_OBJECT_0;
    if (!ended) {
        TerminateProcess(m_process, 1);
        // TerminateProcess returns before the process is gone, hence the second wait.
        WaitForSingleObject(m_process, 5000);
    }
    CloseHandle(m_process);
    m_process = nullptr;
    return ended;
}

// Only the program path is quoted here; arguments containing spaces must arrive already quoted, as
// Snap does with its path.
int ViewerProbe::Camsim(const std::string& args) const {
    return RunProcess("\"" + m_camsim + "\" " + args);
}

bool ViewerProbe::Snap(const std::vector<uint8_t>& raw) {
    const std::string path = TempPath("snap.raw");
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    std::fwrite(raw.data(), 1, raw.size(), file);
    std::fclose(file);
    // Forced: the viewer's own refusals are tested too.
    if (Camsim("snap \"" + path + "\" --force") != 0 ||
        Camsim("wait-status 2 --timeout 10000") != 0) {
        return false;
    }
    return WaitShown();
}

bool ViewerProbe::SnapDirect(const std::vector<uint8_t>& raw) {
    // The order matters: the raw file must be complete before the status announces it. The chain
    // stops at the first step that fails.
    return WriteRawFile(raw) && WriteStatus(camera::kStatusNewSnapshot) &&
           WaitForStatus(camera::kStatusHandedOn, 10000) && WaitShown();
}

// A driver can't write the raw file while a reader holds it: a custom client
// answers as soon as it has read the file, and lets go of it a moment later.
bool ViewerProbe::WriteRawFile(const std::vector<uint8_t>& raw) {
    FILE* file = nullptr;
    Eventually([&] { return (file = std::fopen(camera::kRawSnapshotPath, "wb")) != nullptr; },
               10000);
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(raw.data(), 1, raw.size(), file) == raw.size();
    // fclose comes first so that the file is closed even after a short write. It also flushes the
    // buffer, so its failure means that data was lost.
    return std::fclose(file) == 0 && written;
}

bool ViewerProbe::WriteStatus(DWORD status) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, camera::kCameraKey, 0, nullptr, 0,
                        KEY_ALL_ACCESS | TestRegistryView(), nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const LONG set = RegSetValueExA(key, camera::kSnapShotStatus, 0, REG_DWORD,
                                    reinterpret_cast<BYTE*>(&status), sizeof status);
    RegCloseKey(key);
    return set == ERROR_SUCCESS;
}

bool ViewerProbe::WaitForStatus(DWORD status, int timeoutMs) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, camera::kCameraKey, 0, KEY_READ | TestRegistryView(),
                      &key) != ERROR_SUCCESS) {
        return false;
    }
    const bool reached = Eventually(
        [&] {
            // Both variables are set anew on each poll, because the query overwrites the size. A
            // value that can't be read counts as status 0.
            DWORD value = 0;
            DWORD size = sizeof value;
            RegQueryValueExA(key, camera::kSnapShotStatus, nullptr, nullptr,
                             reinterpret_cast<BYTE*>(&value), &size);
            return value == status;
        },
        timeoutMs);
    RegCloseKey(key);
    return reached;
}

bool ViewerProbe::WaitShown() {
    // The monitor signals the refresh before it answers 2, and resets it
    // once the snapshot is shown; then let the view paint.
    const HANDLE refresh = OpenEventA(SYNCHRONIZE, FALSE, camera::kRefreshEvent);
    // A zero timeout only tests the event: a result other than 0 means it is no longer signalled.
    const bool shown =
        refresh != nullptr && Eventually([&] { return WaitForSingleObject(refresh, 0) != 0; });
    if (refresh != nullptr) {
        CloseHandle(refresh);
    }
    UpdateWindow(View());
    Sleep(100);
    return shown;
}

HWND ViewerProbe::Frame() const {
    return FindWindowA(nullptr, "Kelvaro");
}

HWND ViewerProbe::View() const {
    return GetDlgItem(Frame(), 0xE900);
}

bool ViewerProbe::FrameVisible() const {
    const HWND frame = Frame();
    return frame != nullptr && IsWindowVisible(frame);
}

bool ViewerProbe::FrameTopmost() const {
    return (GetWindowLongA(Frame(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

SIZE ViewerProbe::ClientSize(HWND window) const {
    RECT rect = {};
    GetClientRect(window, &rect);
    // A client rectangle starts at 0,0, so right and bottom are the width and height.
    return {rect.right, rect.bottom};
}

// SB_GETTEXT writes into the calling process's address space of the
// control's owner: hand it memory inside the viewer.
std::string ViewerProbe::StatusPane(int index) const {
    const HWND bar = GetDlgItem(Frame(), 0xE801);
    DWORD pid = 0;
    GetWindowThreadProcessId(bar, &pid);
    const HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ, FALSE, pid);
    if (process == nullptr) {
        return "<no process>";
    }
    // Read wide, as UTF-8: an ANSI read would turn a text outside the
    // code page into '?' on its way here.
    constexpr SIZE_T kCharacters = 256;
    void* remote =
        VirtualAllocEx(process, nullptr, kCharacters * sizeof(wchar_t), MEM_COMMIT, PAGE_READWRITE);
    wchar_t text[kCharacters] = {};
    if (remote != nullptr) {
        SendMessageW(bar, SB_GETTEXTW, index, reinterpret_cast<LPARAM>(remote));
        // Reads 255 of the 256 characters, so the last one stays zero and ends the string.
        ReadProcessMemory(process, remote, text, (kCharacters - 1) * sizeof(wchar_t), nullptr);
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return Utf8FromWide(text);
}

RECT ViewerProbe::StatusPaneRect(int index) const {
    const HWND bar = GetDlgItem(Frame(), 0xE801);
    DWORD pid = 0;
    GetWindowThreadProcessId(bar, &pid);
    RECT rect = {};
    const HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ, FALSE, pid);
    if (process == nullptr) {
        return rect;
    }
    void* remote = VirtualAllocEx(process, nullptr, sizeof rect, MEM_COMMIT, PAGE_READWRITE);
    if (remote != nullptr) {
        // The control fills in the rectangle through this pointer, so it must be valid in the
        // viewer's process, as in StatusPane. On failure the rectangle stays all zero.
        SendMessageA(bar, SB_GETRECT, index, reinterpret_cast<LPARAM>(remote));
        ReadProcessMemory(process, remote, &rect, sizeof rect, nullptr);
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return rect;
}

int ViewerProbe::StatusPaneLength(int index) const {
    const HWND bar = GetDlgItem(Frame(), 0xE801);
    // The low word holds the length; the high word holds the drawing type and is dropped.
    return LOWORD(SendMessageA(bar, SB_GETTEXTLENGTHA, index, 0));
}

int ViewerProbe::Scroll(int bar, int field) const {
    // Registering the same string gives the same message number in every process of the session,
    // so both sides can agree on it by name.
    static const UINT query = RegisterWindowMessageA("Kelvaro.QueryScroll");
    // The field takes the low four bits and the bar those above: bar 1 with field 2 sends 0x12.
    return static_cast<int>(SendMessageA(View(), query, (bar << 4) | field, 0));
}

// Reads the screen itself, so a window covering the view at that point is what gets measured.
COLORREF ViewerProbe::ScreenPixel(int x, int y) const {
    POINT point = {x, y};
    ClientToScreen(View(), &point);
    HDC screen = GetDC(nullptr);
    const COLORREF colour = GetPixel(screen, point.x, point.y);
    ReleaseDC(nullptr, screen);
    return colour;
}

std::string ViewerProbe::TempPath(const std::string& name) const {
    char folder[MAX_PATH] = {};
    GetTempPathA(sizeof folder, folder);
    // GetTempPathA ends its result with a backslash, so none is added. The same name gives the
    // same path, so each Snap overwrites the file of the last.
    return std::string(folder) + "kelvaro-e2e-" + name;
}
