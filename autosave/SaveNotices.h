#pragma once

// Telling the user what became of each snapshot, behind a seam: the real
// one is the notification-area icon (TrayIcon), tests substitute a fake.
// NoticeBoard decides what is shown, so that its rules are tested natively.

#include <optional>
#include <string>

class SaveNotices {
public:
    virtual ~SaveNotices() = default;
    // A picture was saved at `path`.
    virtual void Saved(const std::string& path) = 0;
    // A snapshot could not be saved: why, and whether the viewer was handed
    // it instead.
    virtual void NotSaved(const std::string& why, bool viewerShowsIt) = 0;
    // Whether the snapshots are kept now (the client serves the camera), or
    // the client waits for the camera and the viewer shows them.
    virtual void Keeping(bool keeping) = 0;
};

// One notification shows at a time. Saves that follow while it shows are
// summed into it ("3 snapshots saved"); a failure replaces it. Quiet, saves
// show nothing and failures still do.
class NoticeBoard {
public:
    struct Notice {
        enum class Kind { kSaved, kSavedMany, kNotSavedShown, kNotSavedLost };
        Kind kind;
        std::string title;  // in English; the icon words it in the user's language by kind
        std::string text;
        std::string file;  // selected in its folder when the notice is clicked; may be ""
        int count;         // the saves it sums
        std::string why;   // why a snapshot was not saved
    };

    explicit NoticeBoard(bool notifyFailuresOnly) : m_notifyFailuresOnly(notifyFailuresOnly) {}

    // The notice to show for a save, or nothing when it notifies of
    // failures only.
    std::optional<Notice> Saved(const std::string& path);
    Notice NotSaved(const std::string& why, bool viewerShowsIt);
    // The notice shown has gone (it timed out, or was clicked or closed):
    // the next save starts a new one.
    void Gone() { m_savesShown = 0; }
    void SetNotifyFailuresOnly(bool notifyFailuresOnly) {
        m_notifyFailuresOnly = notifyFailuresOnly;
    }

private:
    bool m_notifyFailuresOnly;
    int m_savesShown = 0;
};
