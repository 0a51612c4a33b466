#include "TrayIcon.h"

#include <shellapi.h>
#include <windowsx.h>
#include <wtsapi32.h>

#include <algorithm>

#include "AutosaveNames.h"
#include "AutosaveStrings.h"
#include "TaskbarTheme.h"
#include "base/win32/Handles.h"
#include "base/win32/ResourceString.h"
#include "base/win32/Theme.h"
#include "base/win32/WideText.h"

namespace {

constexpr UINT kIconMessage = WM_APP + 1;
constexpr UINT kNoticeMessage = WM_APP + 2;
constexpr UINT kSavingMessage = WM_APP + 3;
constexpr UINT kKeepingMessage = WM_APP + 4;
constexpr UINT kIconId = 1;
// NOTIFYICON_VERSION_4 (Windows Vista on): the keyboard's events, and the
// icon's place with each.
constexpr UINT kNotifyIconVersion4 = 4;
constexpr UINT_PTR kHoldTimer = 1;
constexpr UINT kHoldCheckMs = 250;

// Copies text into a fixed field of NOTIFYICONDATA, cut to fit at a whole
// character: never between the two halves of a surrogate pair.
template <size_t N>
void CopyField(wchar_t (&field)[N], const std::wstring& text) {
    size_t length = std::min(text.size(), N - 1);
    if (length < text.size() && length > 0 && IS_HIGH_SURROGATE(text[length - 1])) {
        --length;
    }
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

void TrayIcon::ChangeSaving(const std::string& folder, bool notifyFailuresOnly) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_saving = Saving{folder, notifyFailuresOnly};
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
    m_board.SetNotifyFailuresOnly(saving->notifyFailuresOnly);
    NOTIFYICONDATAW data = StateData(NIF_TIP);
    Shell_NotifyIconW(NIM_MODIFY, &data);
}

void TrayIcon::Keeping(bool keeping) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_toldKeeping = keeping;
    }
    if (m_window != nullptr) {
        PostMessageW(m_window, kKeepingMessage, 0, 0);
    }
}

// On the icon's thread.
void TrayIcon::ShowKeeping() {
    std::optional<bool> keeping;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        keeping.swap(m_toldKeeping);
    }
    if (!keeping || *keeping == m_keeping) {
        return;
    }
    m_keeping = *keeping;
    NOTIFYICONDATAW data = StateData(NIF_TIP);
    Shell_NotifyIconW(NIM_MODIFY, &data);
    FollowLook(false);
}

void TrayIcon::FollowLook(bool always) {
    const TaskbarLook look = CurrentTaskbarLook();
    const TrayIconChoice choice = ChooseTrayIcon(m_keeping, look);
    const int size = SmallIconSize(m_window);
    if (!always && m_shown && *m_shown == choice && size == m_iconSize) {
        return;
    }
    const UINT id = choice.keeping
                        ? (choice.forLightTaskbar ? IDI_TRAY_KEEPING_LIGHT : IDI_TRAY_KEEPING_DARK)
                        : (choice.forLightTaskbar ? IDI_TRAY_WAITING_LIGHT : IDI_TRAY_WAITING_DARK);
    UniqueIcon loaded(static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, 0)));
    if (loaded && choice.recolour) {
        if (UniqueIcon recoloured = RecolouredIcon(loaded.Get(), GetSysColor(COLOR_WINDOWTEXT))) {
            loaded = std::move(recoloured);
        }
    }
    if (!loaded) {
        LogWin32Failure("LoadImageW (the notification-area icon)", GetLastError());
        return;
    }
    m_icon = std::move(loaded);
    m_iconSize = size;
    const bool lookChanged = !m_shown || m_shown->forLightTaskbar != choice.forLightTaskbar ||
                             m_shown->recolour != choice.recolour;
    m_shown = choice;
    NOTIFYICONDATAW data = StateData(NIF_ICON);
    Shell_NotifyIconW(NIM_MODIFY, &data);
    if (lookChanged && m_actions.note) {
        m_actions.note("the notification-area icon is drawn for " + LookInWords(look) + ", at " +
                       std::to_string(size) + " pixels");
    }
}

NOTIFYICONDATAW TrayIcon::StateData(UINT flags) const {
    NOTIFYICONDATAW data = IconData(m_window);
    data.uFlags = flags;
    data.hIcon = m_icon.Get();
    CopyField(data.szTip, TrayTooltip(Strings(), m_folder, m_keeping));
    return data;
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
    windowClass.lpszClassName = kTrayWindowClass;
    RegisterClassA(&windowClass);
    m_taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    // A hidden top-level window, never shown: a message-only window would
    // miss the TaskbarCreated broadcast.
    Create(kTrayWindowClass, "Kelvaro: keep every snapshot", WS_OVERLAPPED, RECT{}, nullptr, 0);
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
            FollowLook(true);
            AddIcon();
            // Connected to the console or away from it: the client answers
            // the camera in the console's session alone.
            WTSRegisterSessionNotification(m_hWnd, NOTIFY_FOR_THIS_SESSION);
            return 0;
        case kNoticeMessage:
            ShowPending();
            return 0;
        case kSavingMessage:
            ShowSaving();
            return 0;
        case kKeepingMessage:
            ShowKeeping();
            return 0;
        case WM_QUERYENDSESSION:
            return OnQueryEndSession(lParam);
        case WM_ENDSESSION:
            OnEndSession(wParam != FALSE);
            return 0;
        case WM_TIMER:
            if (wParam == kHoldTimer) {
                CheckHold();
            }
            return 0;
        case WM_WTSSESSION_CHANGE:
            if (m_actions.sessionChanged) {
                m_actions.sessionChanged();
            }
            return 0;
        case kIconMessage:
            OnIconEvent(LOWORD(lParam), wParam);
            return 0;
        // The taskbar's theme, high contrast, its colours or the DPI changed.
        case WM_SETTINGCHANGE:
            if (IsThemeChange(m_hWnd, wParam, lParam)) {
                FollowLook(false);
            }
            return Default();
        case WM_SYSCOLORCHANGE:
        case WM_THEMECHANGED:
        case WM_DISPLAYCHANGE:
        case kDpiChangedMessage:
            FollowLook(false);
            return Default();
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
            WTSUnRegisterSessionNotification(m_window);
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

// The user's clicks and keys on the icon (NOTIFYICON_VERSION_4: a click is
// NIN_SELECT, Enter or Space NIN_KEYSELECT, the right button, the Menu key
// and Shift+F10 WM_CONTEXTMENU, each with the icon's place in `anchor`),
// and on its notifications.
void TrayIcon::OnIconEvent(UINT event, WPARAM anchor) {
    switch (event) {
        case NIN_SELECT:
        case NIN_KEYSELECT:
        case WM_CONTEXTMENU:
            ShowMenu({GET_X_LPARAM(anchor), GET_Y_LPARAM(anchor)});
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

// Windows asks every top-level window, hidden ones too. While snapshots are
// in hand they are kept on the disk, and the end is held up with the reason,
// which Windows shows beside the program's name; an end Windows forces, or
// one asked only to close the program (Restart Manager, an update), is not
// held up.
LRESULT TrayIcon::OnQueryEndSession(LPARAM reasons) {
    if (!m_actions.sessionEnding || !m_actions.sessionEnding()) {
        return TRUE;
    }
    if ((reasons & (ENDSESSION_CLOSEAPP | ENDSESSION_CRITICAL)) != 0) {
        return TRUE;
    }
    if (!m_holdingEnd && ShutdownBlockReasonCreate(
                             m_window, WideFromUtf8(ResourceString(IDS_SAVING_SNAPSHOT)).c_str())) {
        m_holdingEnd = true;
        SetTimer(m_window, kHoldTimer, kHoldCheckMs, nullptr);
    }
    return FALSE;
}

// The session ends once this returns: the saves go on meanwhile, for as
// long as Windows allows (SessionEnd::kSavingBound).
void TrayIcon::OnEndSession(bool ending) {
    if (m_actions.sessionEnds) {
        m_actions.sessionEnds(ending);
    }
    if (!ending) {
        CheckHold();
    }
}

void TrayIcon::CheckHold() {
    if (m_holdingEnd && (!m_actions.savesInHand || m_actions.savesInHand() == 0)) {
        ShutdownBlockReasonDestroy(m_window);
        KillTimer(m_window, kHoldTimer);
        m_holdingEnd = false;
    }
}

bool TrayIcon::AddIcon() {
    NOTIFYICONDATAW data = StateData(NIF_ICON | NIF_TIP | NIF_MESSAGE);
    data.uCallbackMessage = kIconMessage;
    if (!Shell_NotifyIconW(NIM_ADD, &data)) {
        return false;
    }
    data.uVersion = kNotifyIconVersion4;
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

void TrayIcon::ShowMenu(POINT at) {
    const HMENU menu = MakeTrayMenu(Strings(), m_actions.canStopKeeping);
    if (menu == nullptr) {
        return;
    }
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
