#include "SettingsApply.h"

#include "RawSnapshotSaver.h"
#include "SettingsTable.h"
#include "program/MessageLog.h"

std::string SnapshotFolderOf(const AutosaveSettings& settings, const std::string& defaultFolder) {
    return settings.folder.empty() ? defaultFolder : settings.folder;
}

void ApplySettings(const AutosaveSettings* before, const AutosaveSettings& now,
                   const std::string& defaultFolder, RunningParts& parts, MessageLog& log,
                   const std::string& logPath) {
    const std::string folder = SnapshotFolderOf(now, defaultFolder);
    parts.SaveAs({folder, ImageFileType(now.format, now.jpegQuality), now.namePattern,
                  now.addDateAndCamera});
    parts.ShowEachSnapshotToo(now.alsoShow);
    parts.CopyEachSnapshot(now.copyToClipboard);
    parts.ShowSaving(folder, now.notifyFailuresOnly);
    if (before == nullptr) {
        log.Line("started: " + DescribeSaving(now, folder) +
                 (logPath.empty() ? "" : "; log " + logPath));
    } else if (!SaveAlike(*before, now)) {
        log.Line("settings changed: " + DescribeSaving(now, folder));
    }
    if (folder.empty()) {
        log.Line(
            "no snapshot folder: Windows names no Pictures folder for this user, and the "
            "settings choose none; the viewer shows the snapshots until a folder is chosen in "
            "the settings");
    } else {
        parts.MakeFolder(folder);
    }
    if (before != nullptr && before->keepEverySnapshot && !now.keepEverySnapshot) {
        log.Line("the owner stopped keeping every snapshot");
        parts.EndRun();
    }
}
