#pragma once

// What the settings make of the running auto-saver, at its start and at
// every change alike: the saver's choice from the next snapshot on, the
// client's showing each snapshot too, the icon's folder and whether it
// notifies of failed saves only, the snapshot folder made, one line in the
// log; and the end of the run when the user stops keeping every snapshot. The parts are a seam,
// faked by the tests.

#include <string>

#include "AutosaveSettings.h"

class MessageLog;
struct SavingChoice;

class RunningParts {
public:
    virtual ~RunningParts() = default;
    // From the next snapshot taken on.
    virtual void SaveAs(const SavingChoice& saving) = 0;
    virtual void ShowEachSnapshotToo(bool alsoShow) = 0;
    virtual void CopyEachSnapshot(bool copy) = 0;
    virtual void ShowSaving(const std::string& folder, bool notifyFailuresOnly) = 0;
    // Makes the folder, or logs why it can't yet.
    virtual void MakeFolder(const std::string& folder) = 0;
    virtual void EndRun() = 0;
};

// Applies `now` to the parts: at the start, with `before` null ("started:
// ..." in the log, which names `logPath`), or on a change from `before`
// ("settings changed: ...", when the saving changed). An empty folder is
// `defaultFolder`.
void ApplySettings(const AutosaveSettings* before, const AutosaveSettings& now,
                   const std::string& defaultFolder, RunningParts& parts, MessageLog& log,
                   const std::string& logPath = {});

// The folder the settings save into: theirs, or the default.
std::string SnapshotFolderOf(const AutosaveSettings& settings, const std::string& defaultFolder);
