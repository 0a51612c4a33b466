#pragma once

// The auto-saver's notification-area icon, shown while it runs: its tooltip
// names the snapshot folder; its menu opens the folder or stops keeping
// every snapshot; and the notices of SaveNotices show as its notifications
// (NoticeBoard decides which). It lives on a thread of its own, with a
// hidden top-level window that receives the icon's messages and Explorer's
// "TaskbarCreated", after which the icon is added again.

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SaveNotices.h"
#include "framework/Window.h"

class TrayIcon : public SaveNotices, private CWnd {
public:
    // The window's class, for whoever must find it (the tests).
    static constexpr char kWindowClass[] = "KelvaroAutosaveTray";
    // The menu's commands, as WM_COMMAND identifiers of the window.
    static constexpr UINT kOpenFolderCommand = 1;
    static constexpr UINT kStopKeepingCommand = 2;

    // `stopKeeping` runs, on the icon's thread, when the owner picks "Stop
    // keeping every snapshot".
    TrayIcon(std::string folder, bool quiet, std::function<void()> stopKeeping);
    ~TrayIcon() override;
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    void Saved(const std::string& path) override;
    void NotSaved(const std::string& why, bool viewerShowsIt) override;

private:
    struct Pending {
        bool saved;
        std::string text;  // the path saved, or why not
        bool viewerShowsIt;
    };

    void RunWindow(HANDLE created);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnIconEvent(UINT event);
    void Post(Pending pending);
    void ShowPending();
    void Show(const NoticeBoard::Notice& notice);
    bool AddIcon();
    void ShowMenu();
    void OpenFolder(const std::string& selected) const;

    const std::string m_folder;
    const std::function<void()> m_stopKeeping;
    NoticeBoard m_board;  // used on the icon's thread only
    std::string m_noticeFile;
    UINT m_taskbarCreated = 0;
    // The window, for the threads that post to it.
    std::atomic<HWND> m_window{nullptr};
    HICON m_icon = nullptr;
    std::mutex m_mutex;
    std::vector<Pending> m_pending;
    std::thread m_thread;
};
