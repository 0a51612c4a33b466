/*
 * Turns the end of each save into the wording of one notification, keeping a running count that
 * successes raise and a failure sets back to zero.
 */
#include "SaveNotices.h"

namespace {

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<NoticeBoard::Notice> NoticeBoard::Saved(const std::string& path) {
    if (m_notifyFailuresOnly) {
        return std::nullopt;
    }
    // After saves of a.png and then b.png the count is 2: the notice reads "2 snapshots saved" and
    // names b.png as the last.
    ++m_savesShown;
    if (m_savesShown == 1) {
        return Notice{Notice::Kind::kSaved, "Snapshot saved", FileNameOf(path), path, 1, {}};
    }
    return Notice{Notice::Kind::kSavedMany,
                  std::to_string(m_savesShown) + " snapshots saved",
                  "The last: " + FileNameOf(path),
                  path,
                  m_savesShown,
                  {}};
}

NoticeBoard::Notice NoticeBoard::NotSaved(const std::string& why, bool viewerShowsIt) {
    // Cleared even when only failures are notified, so the next save shown counts from 1.
    m_savesShown = 0;
    return {viewerShowsIt ? Notice::Kind::kNotSavedShown : Notice::Kind::kNotSavedLost,
            "Snapshot not saved",
            why + (viewerShowsIt ? ". Kelvaro shows the picture instead."
                                 : ". The viewer isn't running: the snapshot is lost."),
            "",
            0,
            why};
}
