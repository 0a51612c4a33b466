/*
 * Runs the monitor against a fake platform. The constructor plants four fixed handles in the
 * monitor and registers each with the fake's events under a short name. The viewer overrides
 * append to the fake's own log, so a test reads viewer calls in order with whatever else is logged
 * there, and picks out entries with Filter or Contains. The log is held by reference, so the fake
 * must outlive the monitor.
 */
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>

#include "FakePlatform.h"
#include "monitor/SnapshotMonitor.h"

// The monitor with a viewer that only logs, and its state open to tests.
class TestMonitor : public CSnapshotMonitor {
public:
    explicit TestMonitor(FakePlatform& fake) : CSnapshotMonitor(fake.Platform()), m_log(fake.log) {
        m_hExitEvent = kExit;
        m_hRefreshEvent = kRefresh;
        m_hHideEvent = kHide;
        m_hCameraChangeEvent = kChange;
        fake.events.Add(kExit, "exit", false);
        // Only refresh is added with true, the same split as in Win32MonitorTest.cpp, where
        // refresh alone is created manual-reset.
        fake.events.Add(kRefresh, "refresh", true);
        fake.events.Add(kHide, "hide", false);
        fake.events.Add(kChange, "change", false);
    }

    int ShowSnapshot() override {
        m_log.push_back("ShowSnapshot");
        // An empty std::function throws when called, so tests that set no hook need this check.
        if (onShow) {
            onShow();
        }
        return 1;
    }
    void HideViewer() override { m_log.push_back("HideViewer"); }
    void PostCloseRequest() override {
        // The text captures m_bClosing at the moment of the call, which lets a test prove the flag
        // was set before the post.
        m_log.push_back(m_bClosing ? "PostClose after closing" : "PostClose before closing");
    }
    void ReleaseInstance() override { m_log.push_back("ReleaseInstance"); }

    void SetDriverDesc(const std::string& text) {
        m_pszDriverDesc = std::make_unique<char[]>(text.size() + 1);
        std::memcpy(m_pszDriverDesc.get(), text.c_str(), text.size() + 1);
    }
    const char* DriverDesc() const { return m_pszDriverDesc.get(); }

    using CSnapshotMonitor::ExitTaken;
    using CSnapshotMonitor::m_bClosing;
    using CSnapshotMonitor::m_bRestartPending;
    using CSnapshotMonitor::m_hCameraChangeEvent;
    using CSnapshotMonitor::m_hExitEvent;
    using CSnapshotMonitor::m_hHideEvent;
    using CSnapshotMonitor::m_hRefreshEvent;
    using CSnapshotMonitor::m_nLastConnectState;
    using CSnapshotMonitor::OpenAttempt;
    using CSnapshotMonitor::RetryWhileHeld;
    using CSnapshotMonitor::WaitForExitOr;
    using CSnapshotMonitor::Wake;

    std::function<void()> onShow;

    static inline const OsHandle kExit = reinterpret_cast<OsHandle>(intptr_t{0xE1});
    static inline const OsHandle kRefresh = reinterpret_cast<OsHandle>(intptr_t{0xE2});
    static inline const OsHandle kHide = reinterpret_cast<OsHandle>(intptr_t{0xE3});
    static inline const OsHandle kChange = reinterpret_cast<OsHandle>(intptr_t{0xE4});

private:
    CallLog& m_log;
};

// The entries of the log that start with one of the prefixes, in order.
inline CallLog Filter(const CallLog& log, std::initializer_list<const char*> prefixes) {
    CallLog out;
    for (const std::string& entry : log) {
        for (const char* prefix : prefixes) {
            // rfind with position 0 tries only the start of the entry. The break keeps an entry
            // that matches two prefixes from being added twice.
            if (entry.rfind(prefix, 0) == 0) {
                out.push_back(entry);
                break;
            }
        }
    }
    return out;
}

inline bool Contains(const CallLog& log, const std::string& entry) {
    return std::find(log.begin(), log.end(), entry) != log.end();
}
