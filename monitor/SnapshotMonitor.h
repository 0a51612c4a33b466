#pragma once

// The snapshot monitor: the program's side of every conversation with the
// camera driver, a custom snapshot client and the still image service. It
// runs on its own thread (RunMonitor), waits on the exit, refresh and hide
// events, and once in every 400 ms period, whatever the events do, checks
// for a device reconnect and then polls the driver's snapshot status. A
// change notification of the camera key runs that poll of the status at
// once between periods.
//
// The main frame derives from it and provides the viewer operations;
// the members below are the frame's monitor state. The event handles are
// created by the frame before the thread starts and closed by the frame.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "MonitorPlatform.h"
#include "base/HeldFileRetry.h"
#include "program/LoggedCondition.h"

class CameraKeyWatch;
class MonitorSchedule;

class CSnapshotMonitor {
public:
    explicit CSnapshotMonitor(const MonitorPlatform& platform);
    CSnapshotMonitor(const CSnapshotMonitor&) = delete;
    CSnapshotMonitor& operator=(const CSnapshotMonitor&) = delete;
    virtual ~CSnapshotMonitor();

    // The monitor thread's whole life: returns after the exit event, or at
    // once when an event handle is missing.
    void RunMonitor();
    // Hands a new snapshot to the viewer or to a custom client, and answers
    // the driver; clears the client's registration on status 0.
    void PollSnapshotStatus();
    // Restarts the still image service when the device reconnected.
    void CheckDeviceReconnect();

    // The viewer's side, called on the monitor thread.
    // Loads and shows the raw snapshot; returns once it is shown.
    virtual int ShowSnapshot() = 0;
    // Hides the viewer window.
    virtual void HideViewer() = 0;
    // Posts the close request to the viewer's window (after m_bClosing).
    virtual void PostCloseRequest() = 0;
    // Gives up the single-instance mutex, so that a new instance can start
    // while this one finishes.
    virtual void ReleaseInstance() = 0;

    static constexpr uint32_t kPollingPeriodMs = 400;
    // The least time between two handshakes that notifications start.
    static constexpr uint32_t kNotifiedGapMs = 20;
    // A raw file that another process holds (the driver may still be
    // closing it) is tried again this often, for this long in all.
    static constexpr uint32_t kHeldFileRetryPauseMs = 50;
    static constexpr uint32_t kHeldFileRetryBudgetMs = 1000;

protected:
    enum class Wake { exit, other, timeout, failed };
    // Waits for the exit event or `other` (may be null). Taking the exit
    // event here is final: the loop then closes as soon as the viewer
    // operation that waited returns.
    Wake WaitForExitOr(OsHandle other, uint32_t timeoutMs);
    bool ExitTaken() const { return m_bExitTaken; }

    using OpenAttempt = HeldFileAttempt;
    // Runs `attempt` until it opens or fails for good, pausing between tries
    // while another process holds the file, within the retry budget. Ends
    // early, with `held`, when the exit event comes.
    OpenAttempt RetryWhileHeld(const std::function<OpenAttempt()>& attempt);

    OsHandle m_hExitEvent = nullptr;
    OsHandle m_hRefreshEvent = nullptr;
    OsHandle m_hHideEvent = nullptr;
    // Auto-reset and unnamed, signalled by the camera key's notification;
    // without it the monitor only polls.
    OsHandle m_hCameraChangeEvent = nullptr;
    // Set just before the close request is posted; read by the close handler.
    std::atomic<bool> m_bClosing{false};
    // The DriverDesc text, NUL-terminated, or null when it was not read.
    std::unique_ptr<char[]> m_pszDriverDesc;
    // The USB_ConnectOk reading of the previous reconnect check.
    int32_t m_nLastConnectState = 55;
    // A stop and start of the still image service is owed.
    bool m_bRestartPending = false;
    // A refused restart has been logged since the last reconnect.
    bool m_bServiceRefusalLogged = false;

private:
    void ReadDriverDesc();
    // Acts on what ended the loop's wait; false when the loop must end.
    bool OnWake(uint32_t result, CameraKeyWatch& watch, MonitorSchedule& schedule);
    void Close();
    // True while this session answers the camera; logs the changes.
    bool AnswersInThisSession();
    bool DriverDescNamesOneKey(const char* driverDesc);
    // The camera key with the handshake's rights; null, logged, when refused.
    OsHandle OpenCameraKeyForHandshake();
    // Opens or creates the client key for this poll; null without one.
    OsHandle OpenClientKey(const char* name, bool& abandonPoll);
    OsHandle CreateSecuredClientKey(const char* name, bool& abandonPoll);
    void ReportClientKeyCreation(const char* name, long result);
    // Logs the first refusal of the service restart after each reconnect.
    void ReportServiceRefusal(const std::string& what);
    void HandleSnapshotStatus(OsHandle cameraKey, OsHandle clientKey);
    void StopService(OsHandle service);
    void StartService(OsHandle service);
    // Waits while the service stays in `pendingState`, for at most a minute.
    void WaitWhilePending(OsHandle service, ServiceStatus& status, uint32_t pendingState);
    void PrintError(const char* call);

    const MonitorPlatform m_platform;
    bool m_bExitTaken = false;
    LoggedCondition m_passiveSession{m_platform.log};
    LoggedCondition m_cameraKeyUnusable{m_platform.log};
    LoggedCondition m_clientKeyUnusable{m_platform.log};
    LoggedCondition m_unusableDriverDesc{m_platform.log};
};
