#include "RawSnapshotSaver.h"

#include "base/DiskFile.h"
#include "base/FileException.h"
#include "base/FolderFiles.h"
#include "base/HeldFileRetry.h"
#include "image/SnapshotImage.h"
#include "program/MessageLog.h"
#include "program/SoftwareName.h"

namespace {

// The driver may still be writing the file when it announces it: a held
// file is tried again for less than one of the viewer's polls, so that the
// answer comes within one whatever holds the file. Given up, the snapshot
// goes to the viewer, which tries a second.
constexpr uint32_t kOpenRetryPauseMs = 50;
constexpr uint32_t kOpenRetryBudgetMs = 300;

// Antivirus, the search indexer or a sync client may hold a file just
// written for a moment: its move is tried again for about a second.
constexpr uint32_t kMoveRetryPauseMs = 50;
constexpr uint32_t kMoveRetryBudgetMs = 1000;

bool SharingViolation(const CFileException& e) {
    return e.GetCause() == CFileException::sharingViolation;
}

// A file being scanned may also refuse its move as access denied.
bool HeldByAnother(const CFileException& e) {
    return e.GetCause() == CFileException::sharingViolation ||
           e.GetCause() == CFileException::accessDenied;
}

bool MoveIfFreeWhenReleased(const std::string& from, const std::string& to) {
    return RetryFileOperationWhileHeld(SleepingRetry(kMoveRetryPauseMs, kMoveRetryBudgetMs),
                                       &HeldByAnother,
                                       [&] { return CDiskFile::MoveIfFree(from, to); });
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

#if defined(_WIN32)
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// A name's backslashes as this system's separators.
std::string PlatformPath(std::string name) {
    for (char& c : name) {
        c = c == '\\' ? kSeparator : c;
    }
    return name;
}

std::unique_ptr<CDiskFile> OpenRaw(const std::string& path) {
    return RetryFileOperationWhileHeld(
        SleepingRetry(kOpenRetryPauseMs, kOpenRetryBudgetMs), &SharingViolation, [&] {
            return std::make_unique<CDiskFile>(
                path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
        });
}

}  // namespace

PictureFacts PictureFactsOf(const TakenSnapshot& snapshot) {
    PictureFacts facts;
    if (!snapshot.saving.addDateAndCamera) {
        return facts;
    }
    if (snapshot.stamp) {
        facts.taken = LocalMomentOf(snapshot.stamp->writeTime);
    }
    facts.camera = CameraModelOf(snapshot.camera);
    facts.software = SoftwareName();
    return facts;
}

void MakeSnapshotFolder(const std::string& folder, MessageLog& log) {
    try {
        CDiskFile::MakeFolder(folder);
    } catch (const CFileException& e) {
        log.Line(std::string("cannot make the snapshot folder: ") + e.what() +
                 "; the viewer shows the snapshots until it can be made");
    }
}

RawSnapshotSaver::RawSnapshotSaver(std::string rawPath, std::string folder, ImageFileType type,
                                   std::function<LocalTime()> clock, FreeSpace freeSpace,
                                   std::string namePattern)
    : m_rawPath(std::move(rawPath)),
      m_saving{std::move(folder), type, std::move(namePattern)},
      m_clock(std::move(clock)),
      m_freeSpace(std::move(freeSpace)) {}

RawSnapshotSaver::~RawSnapshotSaver() = default;

TakeResult RawSnapshotSaver::Take(const std::function<void()>& read) {
    try {
        const std::unique_ptr<CDiskFile> raw = OpenRaw(m_rawPath);
        // Held open, the file can't be rewritten: the stamp is the picture's.
        const std::optional<FileStamp> stamp = StampOf(m_rawPath);
        if (!stamp) {
            return {{SaveOutcome::failed, m_rawPath + ": its size and write time can't be read"},
                    nullptr};
        }
        return TakeHeld(*stamp, *raw, read);
    } catch (const CFileException& e) {
        return {{SaveOutcome::failed, e.what()}, nullptr};
    } catch (const std::bad_alloc&) {
        return {{SaveOutcome::failed, m_rawPath + ": no memory for the picture"}, nullptr};
    }
}

// Anyone may write the client's status: a status 1 for a raw file the
// driver hasn't rewritten since it was taken saves nothing new. (A file
// system that keeps write times to the second or coarser could make two
// snapshots of one size look alike; the driver's C: drive is NTFS.)
TakeResult RawSnapshotSaver::TakeHeld(const FileStamp& stamp, CFile& raw,
                                      const std::function<void()>& read) {
    if (m_takenStamp && stamp == *m_takenStamp) {
        return {{SaveOutcome::unchanged, m_rawPath + " is the snapshot taken last"}, nullptr};
    }
    SavingChoice saving = Saving();
    const SnapshotFileResult fits = CheckSnapshotFitsFormat(raw, saving.type.format, m_rawPath);
    if (!fits.Ok()) {
        return {{SaveOutcome::failed, fits.reason}, nullptr};
    }
    auto snapshot = std::make_unique<TakenSnapshot>();
    snapshot->image = std::make_shared<CSnapshotImage>(PictureSize{640, 480});
    const SnapshotFileResult loaded = LoadRawSnapshot(*snapshot->image, raw, m_rawPath);
    if (!loaded.Ok()) {
        return {{loaded.code == IMG_BAD_FORMAT ? SaveOutcome::refused : SaveOutcome::failed,
                 loaded.reason},
                nullptr};
    }
    read();
    snapshot->stamp = stamp;
    snapshot->time = m_clock();
    snapshot->saving = std::move(saving);
    m_takenStamp = stamp;
    return {{SaveOutcome::taken, {}}, std::move(snapshot)};
}

void RawSnapshotSaver::ChangeSaving(SavingChoice saving) {
    const std::lock_guard<std::mutex> lock(m_savingMutex);
    m_saving = std::move(saving);
}

SavingChoice RawSnapshotSaver::Saving() const {
    const std::lock_guard<std::mutex> lock(m_savingMutex);
    return m_saving;
}

bool RawSnapshotSaver::StillInRawFile(const TakenSnapshot& snapshot) const {
    const std::optional<FileStamp> now = StampOf(m_rawPath);
    return now && snapshot.stamp && *now == *snapshot.stamp;
}

void RawSnapshotSaver::MarkSavesAt(std::string path) {
    m_marker.emplace(std::move(path), m_rawPath);
}

void RawSnapshotSaver::MarkInHand(const std::vector<FileStamp>& stamps) {
    if (m_marker) {
        m_marker->Mark(stamps);
    }
}

RawSnapshotSaver::InterruptedSaves RawSnapshotSaver::TakeInterruptedSaves(
    const std::vector<FileStamp>& handled) {
    return m_marker ? m_marker->TakeInterrupted(handled) : InterruptedSaves{};
}

// The folder's work is done here, on the saving thread, not while the
// driver waits for the answer: a share that doesn't answer, or a full disk,
// holds up no snapshot that follows.
SaveOutcome RawSnapshotSaver::Save(const TakenSnapshot& snapshot) {
    const SavingChoice& saving = snapshot.saving;
    if (saving.folder.empty()) {
        return {SaveOutcome::failed,
                "no snapshot folder: Windows names no Pictures folder for "
                "this user, and the settings choose none"};
    }
    const std::optional<uint64_t> free = m_freeSpace(saving.folder);
    if (free && *free < kFreeSpaceFloor) {
        return {SaveOutcome::lowSpace, "only " + std::to_string(*free >> 20) + " MB are free for " +
                                           saving.folder + ", below the 1 GB kept for the owner"};
    }
    const char* extension = ExtensionOf(saving.type.format);
    const std::string name = SnapshotBaseName(saving.namePattern, snapshot.time);
    const std::string folders = NameFolders(name);
    const std::string base = saving.folder + kSeparator + PlatformPath(name);
    // Written in the snapshot folder itself, where a start finds what a cut
    // off save left, then moved into the name's folders.
    const std::string temporary =
        saving.folder + kSeparator + NameLeaf(name) + "." + extension + kTemporarySuffix;
    try {
        CDiskFile::MakeFolder(folders.empty() ? saving.folder
                                              : saving.folder + kSeparator + PlatformPath(folders));
        {
            CDiskFile::Remove(temporary);  // left by a save that was cut off
            CDiskFile file(temporary,
                           CFile::modeWrite | CDiskFile::modeCreateNew | CFile::typeBinary);
            const SnapshotFileResult written = WriteSnapshot(*snapshot.image, file, saving.type,
                                                             temporary, PictureFactsOf(snapshot));
            if (!written.Ok()) {
                file.Close();
                CDiskFile::Remove(temporary);
                return {SaveOutcome::failed, written.reason};
            }
            // Whole on the disk before it takes a picture's name.
            file.Flush();
            file.Close();
        }
        // A time that can't be set leaves the time written: the picture
        // is kept all the same.
        if (snapshot.stamp) {
            SetWriteTime(temporary, snapshot.stamp->writeTime);
        }
        return MoveToFreeName(temporary, base, extension);
    } catch (const CFileException& e) {
        CDiskFile::Remove(temporary);
        return {SaveOutcome::failed, e.what()};
    } catch (const std::bad_alloc&) {
        CDiskFile::Remove(temporary);
        return {SaveOutcome::failed, base + ": no memory to write the picture"};
    }
}

SaveOutcome RawSnapshotSaver::MoveToFreeName(const std::string& temporary, const std::string& base,
                                             const char* extension) const {
    for (int n = 1; n <= kMostPerName; ++n) {
        const std::string name = CandidateName(base, n, extension);
        if (MoveIfFreeWhenReleased(temporary, name)) {
            return {SaveOutcome::saved, name};
        }
    }
    CDiskFile::Remove(temporary);
    return {SaveOutcome::failed, base + ": every name of this second is taken"};
}

// A file that another process holds open can't be removed on Windows, and
// stays: it may be another save's.
int RawSnapshotSaver::RemoveLeftovers() const {
    const std::string folder = Saving().folder;
    int removed = 0;
    for (const std::string& name : FilesInFolder(folder)) {
        if (EndsWith(name, kTemporarySuffix) && CDiskFile::Remove(folder + kSeparator + name)) {
            ++removed;
        }
    }
    return removed;
}
