#pragma once

// The auto-saver's notification-area icon, shown while it runs: its tooltip
// names the snapshot folder while the snapshots are kept, and says that it
// waits for the camera otherwise, as its icon shows; its menu opens the
// folder or the settings, or stops keeping every snapshot; and the notices
// of SaveNotices show as its notifications (NoticeBoard decides which). It
// lives on a thread of its own, with a hidden top-level window that
// receives the icon's messages, Explorer's "TaskbarCreated" (after which
// the icon is added again), the end of the session and the session's
// changes, which its actions answer.

#include <windows.h>

#include <shellapi.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "SaveNotices.h"
#include "TrayLook.h"
#include "TrayMenu.h"
#include "base/win32/Handles.h"
#include "framework/Window.h"

class TrayIcon : public SaveNotices, private CWnd {
public:
    // What the user's picks run, on the icon's thread.
    struct Actions {
        std::function<void()> stopKeeping;  // "Stop keeping every snapshot"
        // "Settings...", or the settings request; the window owns
        // what it shows.
        std::function<void(HWND)> settings;
        // False while a policy keeps every snapshot: the stop is greyed.
        bool canStopKeeping = true;
        // Windows asks whether the session may end: true holds it up while
        // snapshots are saved (SessionEnd::Asked).
        std::function<bool()> sessionEnding;
        // The session ends, or its end was called off (SessionEnd::Ends).
        std::function<void(bool ending)> sessionEnds;
        // Snapshots still in hand, while the end of the session is held up.
        std::function<size_t()> savesInHand;
        // The session was connected to or disconnected from the console.
        std::function<void()> sessionChanged;
        // A line for the log: the icon's choice of look.
        std::function<void(const std::string&)> note;
    };

    // `settingsRequest`, when given, is an event that another process
    // signals to open the settings, as the menu does. It names no folder
    // until it is told one (ChangeSaving).
    TrayIcon(Actions actions, HANDLE settingsRequest);
    ~TrayIcon() override;
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // The folder the tooltip names, and whether only failures are told; any
    // thread, applied on the icon's.
    void ChangeSaving(const std::string& folder, bool notifyFailuresOnly);
    // The icon's hidden window, which owns what the auto-saver puts on the
    // clipboard.
    HWND Window() const { return m_window; }

    void Saved(const std::string& path) override;
    void NotSaved(const std::string& why, bool viewerShowsIt) override;
    void Keeping(bool keeping) override;

private:
    struct Pending {
        bool saved;
        std::string text;  // the path saved, or why not
        bool viewerShowsIt;
    };

    struct Saving {
        std::string folder;
        bool notifyFailuresOnly;
    };

    void RunWindow(HANDLE created);
    void ShowSaving();
    void ShowKeeping();
    // The tooltip and the icon for what the icon's thread knows now.
    NOTIFYICONDATAW StateData(UINT flags) const;
    LRESULT OnQueryEndSession(LPARAM reasons);
    void OnEndSession(bool ending);
    // Ends the hold on the session's end once nothing is in hand.
    void CheckHold();
    void PumpMessages();
    void OpenSettings();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnIconEvent(UINT event, WPARAM anchor);
    void Post(Pending pending);
    void ShowPending();
    void Show(const NoticeBoard::Notice& notice);
    bool AddIcon();
    // The menu at the icon's place on the screen.
    void ShowMenu(POINT at);
    // Loads the icon for the state and the taskbar's look at the window's
    // DPI, and hands it to the notification area when it changed or
    // `always`.
    void FollowLook(bool always);
    void OpenFolder(const std::string& selected) const;

    std::string m_folder;    // used on the icon's thread only
    bool m_keeping = false;  // the same
    bool m_holdingEnd = false;
    const Actions m_actions;
    const HANDLE m_settingsRequest;
    bool m_settingsOpen = false;
    NoticeBoard m_board;  // used on the icon's thread only
    std::string m_noticeFile;
    UINT m_taskbarCreated = 0;
    // The window, for the threads that post to it.
    std::atomic<HWND> m_window{nullptr};
    UniqueIcon m_icon;  // used on the icon's thread only
    std::optional<TrayIconChoice> m_shown;
    int m_iconSize = 0;
    std::mutex m_mutex;
    std::vector<Pending> m_pending;
    std::optional<Saving> m_saving;  // told, not yet shown
    std::optional<bool> m_toldKeeping;
    std::thread m_thread;
};
