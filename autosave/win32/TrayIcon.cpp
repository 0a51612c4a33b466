#include "TrayIcon.h"

#include <shellapi.h>

#include <algorithm>

#include "AutosaveStrings.h"
#include "base/ResourceString.h"
#include "base/Win32Handles.h"
#include "base/Win32Text.h"

namespace {

constexpr UINT kIconMessage = WM_APP + 1;
constexpr UINT kNoticeMessage = WM_APP + 2;
constexpr UINT kSavingMessage = WM_APP + 3;
constexpr UINT kIconId = 1;

// Copies text into a fixed field of NOTIFYICONDATA, cut to fit.
template <size_t N>
void CopyField(wchar_t (&field)[N], const std::wstring& text) {
    const size_t length = std::min(text.size(), N - 1);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length), field);
    field[length] = L'\0';
}

NOTIFYICONDATAW IconData(HWND window) {
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = kIconId;
    return data;
}

HINSTANCE Strings() {
    return GetModuleHandleW(nullptr);
}

// The notice in the user's language.
void WordNotice(const NoticeBoard::Notice& notice, std::string& title, std::string& text) {
    using Kind = NoticeBoard::Notice::Kind;
    const size_t slash = notice.file.find_last_of("/\\");
    const std::string name =
        slash == std::string::npos ? notice.file : notice.file.substr(slash + 1);
    switch (notice.kind) {
        case Kind::kSaved:
            title = ResourceString(IDS_SAVED);
            text = name;
            return;
        case Kind::kSavedMany:
            title = ResourceText(IDS_SAVED_MANY, {std::to_string(notice.count)});
            text = ResourceText(IDS_SAVED_LAST, {name});
            return;
        case Kind::kNotSavedShown:
        case Kind::kNotSavedLost:
            title = ResourceString(IDS_NOT_SAVED);
            text = ResourceText(
                notice.kind == Kind::kNotSavedShown ? IDS_NOT_SAVED_SHOWN : IDS_NOT_SAVED_LOST,
                {notice.why});
            return;
    }
}

}  // namespace

TrayIcon::TrayIcon(Actions actions, HANDLE settingsRequest)
    : m_actions(std::move(actions)), m_settingsRequest(settingsRequest), m_board(false) {
    const UniqueKernelHandle created(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    m_thread = std::thread([this, &created] { RunWindow(created.Get()); });
    WaitForSingleObject(created.Get(), INFINITE);
}

TrayIcon::~TrayIcon() {
    if (m_window != nullptr) {
        PostMessageW(m_window, WM_CLOSE, 0, 0);
    }
    m_thread.join();
}

void TrayIcon::ChangeSaving(const std::string& folder, bool quiet) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_saving = Saving{folder, quiet};
    }
    PostMessageW(m_window, kSavingMessage, 0, 0);
}

// On the icon's thread.
void TrayIcon::ShowSaving() {
    std::optional<Saving> saving;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        saving.swap(m_saving);
    }
    if (!saving) {
        return;
    }
    m_folder = saving->folder;
    m_board.SetQuiet(saving->quiet);
    NOTIFYICONDATAW data = IconData(m_window);
    data.uFlags = NIF_TIP;
    CopyField(data.szTip, TrayTooltip(Strings(), m_folder));
    Shell_NotifyIconW(NIM_MODIFY, &data);
}

void TrayIcon::Saved(const std::string& path) {
    Post({true, path, false});
}

void TrayIcon::NotSaved(const std::string& why, bool viewerShowsIt) {
    Post({false, why, viewerShowsIt});
}

void TrayIcon::Post(Pending pending) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_pending.push_back(std::move(pending));
    }
    if (m_window != nullptr) {
        PostMessageW(m_window, kNoticeMessage, 0, 0);
    }
}

void TrayIcon::RunWindow(HANDLE created) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = &CWnd::StaticWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kWindowClass;
    RegisterClassA(&windowClass);
    m_icon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                           GetSystemMetrics(SM_CXSMICON),
                                           GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    if (m_icon == nullptr) {
        m_icon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION
    }
    m_taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    // A hidden top-level window, never shown: a message-only window would
    // miss the TaskbarCreated broadcast.
    Create(kWindowClass, "Kelvaro: keep every snapshot", WS_OVERLAPPED, RECT{}, nullptr, 0);
    SetEvent(created);
    if (m_window == nullptr) {
        return;
    }
    PumpMessages();
}

// The window's messages, and the settings request between them.
void TrayIcon::PumpMessages() {
    const DWORD handles = m_settingsRequest != nullptr ? 1 : 0;
    for (;;) {
        const DWORD woke =
            MsgWaitForMultipleObjects(handles, &m_settingsRequest, FALSE, INFINITE, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0 && handles == 1) {
            OpenSettings();
            continue;
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                return;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

// One settings window at a time: a second request while it is open is
// answered by that window.
void TrayIcon::OpenSettings() {
    if (m_settingsOpen || !m_actions.settings) {
        return;
    }
    m_settingsOpen = true;
    m_actions.settings(m_window);
    m_settingsOpen = false;
}

LRESULT TrayIcon::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE:
            m_window = m_hWnd;
            return Default();
        case WM_CREATE:
            AddIcon();
            return 0;
        case kNoticeMessage:
            ShowPending();
            return 0;
        case kSavingMessage:
            ShowSaving();
            return 0;
        case kIconMessage:
            OnIconEvent(LOWORD(lParam));
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == kOpenFolderCommand) {
                OpenFolder({});
            } else if (LOWORD(wParam) == kStopKeepingCommand && m_actions.stopKeeping) {
                m_actions.stopKeeping();
            } else if (LOWORD(wParam) == kSettingsCommand) {
                OpenSettings();
            }
            return 0;
        case WM_CLOSE:
            DestroyWindow(m_window);
            return 0;
        case WM_DESTROY: {
            NOTIFYICONDATAW data = IconData(m_window);
            Shell_NotifyIconW(NIM_DELETE, &data);
            PostQuitMessage(0);
            return 0;
        }
        default:
            if (message == m_taskbarCreated && m_taskbarCreated != 0) {
                AddIcon();  // Explorer started again, with an empty notification area
                return 0;
            }
            return Default();
    }
}

// The user's clicks on the icon and its notifications.
void TrayIcon::OnIconEvent(UINT event) {
    switch (event) {
        case WM_RBUTTONUP:
        case WM_CONTEXTMENU:
            ShowMenu();
            break;
        case WM_LBUTTONDBLCLK:
            OpenFolder({});
            break;
        case NIN_BALLOONUSERCLICK:
            OpenFolder(m_noticeFile);
            m_board.Gone();
            break;
        case NIN_BALLOONHIDE:
        case NIN_BALLOONTIMEOUT:
            m_board.Gone();
            break;
        default:
            break;
    }
}

bool TrayIcon::AddIcon() {
    NOTIFYICONDATAW data = IconData(m_window);
    data.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
    data.uCallbackMessage = kIconMessage;
    data.hIcon = m_icon;
    CopyField(data.szTip, TrayTooltip(Strings(), m_folder));
    if (!Shell_NotifyIconW(NIM_ADD, &data)) {
        return false;
    }
    data.uVersion = NOTIFYICON_VERSION;
    Shell_NotifyIconW(NIM_SETVERSION, &data);
    return true;
}

void TrayIcon::ShowPending() {
    std::vector<Pending> pending;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        pending.swap(m_pending);
    }
    for (const Pending& p : pending) {
        if (!p.saved) {
            Show(m_board.NotSaved(p.text, p.viewerShowsIt));
        } else if (const std::optional<NoticeBoard::Notice> notice = m_board.Saved(p.text)) {
            Show(*notice);
        }
    }
}

// Shown again with the new text, a notification that still shows is
// replaced in place, not queued behind itself.
void TrayIcon::Show(const NoticeBoard::Notice& notice) {
    m_noticeFile = notice.file;
    NOTIFYICONDATAW data = IconData(m_window);
    data.uFlags = NIF_INFO;
    data.dwInfoFlags = notice.file.empty() ? NIIF_WARNING : NIIF_INFO;
    std::string title;
    std::string text;
    WordNotice(notice, title, text);
    CopyField(data.szInfoTitle, WideFromUtf8(title));
    CopyField(data.szInfo, WideFromUtf8(text));
    Shell_NotifyIconW(NIM_MODIFY, &data);
}

void TrayIcon::ShowMenu() {
    const HMENU menu = MakeTrayMenu(Strings(), m_actions.canStopKeeping);
    if (menu == nullptr) {
        return;
    }
    POINT at = {};
    GetCursorPos(&at);
    // The menu closes when the user clicks elsewhere only if the window is
    // in the foreground.
    SetForegroundWindow(m_window);
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, m_window, nullptr);
    PostMessageW(m_window, WM_NULL, 0, 0);
    DestroyMenu(menu);
}

void TrayIcon::OpenFolder(const std::string& selected) const {
    if (selected.empty()) {
        ShellExecuteW(nullptr, L"open", WideFromUtf8(m_folder).c_str(), nullptr, nullptr,
                      SW_SHOWNORMAL);
        return;
    }
    const std::wstring arguments = L"/select,\"" + WideFromUtf8(selected) + L"\"";
    ShellExecuteW(nullptr, L"open", L"explorer.exe", arguments.c_str(), nullptr, SW_SHOWNORMAL);
}
