#include "RawSnapshotSaver.h"

#include <chrono>
#include <thread>

#include "base/DiskFile.h"
#include "base/FileException.h"
#include "base/FolderFiles.h"
#include "image/SnapshotImage.h"

namespace {

// The driver may still be writing the file when it announces it: a held
// file is tried again, as the viewer does, for a second at most.
constexpr int kOpenTries = 21;
constexpr auto kOpenRetryPause = std::chrono::milliseconds(50);

// Pictures of one second beyond this many are refused rather than named on.
constexpr int kMostPerSecond = 9999;

// Antivirus, the search indexer or a sync client may hold a file just
// written for a moment: its move is tried again for about a second.
constexpr int kMoveTries = 21;
constexpr auto kMoveRetryPause = std::chrono::milliseconds(50);

bool HeldByAnother(const CFileException& e) {
    return e.GetCause() == CFileException::sharingViolation ||
           e.GetCause() == CFileException::accessDenied;
}

bool MoveIfFreeWhenReleased(const std::string& from, const std::string& to) {
    for (int attempt = 1;; ++attempt) {
        try {
            return CDiskFile::MoveIfFree(from, to);
        } catch (const CFileException& e) {
            if (!HeldByAnother(e) || attempt == kMoveTries) {
                throw;
            }
        }
        std::this_thread::sleep_for(kMoveRetryPause);
    }
}

// What marks a save in progress: the raw file's stamp.
std::string MarkText(const FileStamp& stamp) {
    return std::to_string(stamp.size) + " " + std::to_string(stamp.writeTime) + "\n";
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

std::unique_ptr<CDiskFile> OpenRaw(const std::string& path) {
    for (int attempt = 1;; ++attempt) {
        try {
            return std::make_unique<CDiskFile>(
                path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
        } catch (const CFileException& e) {
            if (e.GetCause() != CFileException::sharingViolation || attempt == kOpenTries) {
                throw;
            }
        }
        std::this_thread::sleep_for(kOpenRetryPause);
    }
}

}  // namespace

RawSnapshotSaver::RawSnapshotSaver(std::string rawPath, std::string folder, ImageFileFormat format,
                                   std::function<LocalTime()> clock, FreeSpace freeSpace)
    : m_rawPath(std::move(rawPath)),
      m_folder(std::move(folder)),
      m_format(format),
      m_clock(std::move(clock)),
      m_freeSpace(std::move(freeSpace)) {}

RawSnapshotSaver::~RawSnapshotSaver() = default;

// Anyone may write the client's status: a status 1 for a raw file the
// driver hasn't rewritten since it was saved saves nothing new. (A file
// system that keeps write times to the second or coarser could make two
// snapshots of one size look alike; the driver's C: drive is NTFS.)
SaveOutcome RawSnapshotSaver::SaveSnapshot() {
    const std::optional<FileStamp> stamp = StampOf(m_rawPath);
    if (stamp && m_savedStamp && *stamp == *m_savedStamp) {
        return {SaveOutcome::unchanged,
                m_rawPath + " is unchanged since it was saved as " + m_savedAs};
    }
    const std::optional<uint64_t> free = m_freeSpace(m_folder);
    if (free && *free < kFreeSpaceFloor) {
        return {SaveOutcome::lowSpace, "only " + std::to_string(*free >> 20) + " MB are free for " +
                                           m_folder + ", below the 1 GB kept for the owner"};
    }
    if (stamp) {
        Mark(*stamp);
    }
    const SaveOutcome outcome = LoadAndSave(stamp);
    if (!m_markerPath.empty()) {
        CDiskFile::Remove(m_markerPath);
    }
    return outcome;
}

SaveOutcome RawSnapshotSaver::LoadAndSave(const std::optional<FileStamp>& stamp) {
    const SaveOutcome loaded = Load();
    if (loaded.kind != SaveOutcome::saved) {
        return loaded;
    }
    const SaveOutcome saved = SaveAsNewFile();
    if (saved.kind == SaveOutcome::saved) {
        m_savedStamp = stamp;
        m_savedAs = saved.detail;
    }
    return saved;
}

// A mark that can't be written costs only the recovery after a crash.
void RawSnapshotSaver::Mark(const FileStamp& stamp) const {
    if (m_markerPath.empty()) {
        return;
    }
    const std::string text = MarkText(stamp);
    try {
        CDiskFile file(m_markerPath, CFile::modeWrite | CFile::modeCreate | CFile::typeBinary);
        file.Write(text.data(), static_cast<uint32_t>(text.size()));
        file.Close();
    } catch (const CFileException&) {
    }
}

RawSnapshotSaver::InterruptedSave RawSnapshotSaver::TakeInterruptedSave() {
    InterruptedSave interrupted;
    if (m_markerPath.empty()) {
        return interrupted;
    }
    std::string text;
    try {
        CDiskFile file(m_markerPath, CFile::modeRead | CFile::typeBinary);
        char bytes[64] = {};
        text.assign(bytes, file.Read(bytes, sizeof bytes - 1));
    } catch (const CFileException&) {
        return interrupted;
    }
    CDiskFile::Remove(m_markerPath);
    interrupted.found = true;
    const std::optional<FileStamp> now = StampOf(m_rawPath);
    interrupted.rawUnchanged = now && text == MarkText(*now);
    return interrupted;
}

SaveOutcome RawSnapshotSaver::Load() {
    try {
        if (!m_image) {
            m_image = std::make_unique<CSnapshotImage>(PictureSize{640, 480});
        }
        const std::unique_ptr<CDiskFile> file = OpenRaw(m_rawPath);
        const SnapshotFileResult fits = CheckSnapshotFitsFormat(*file, m_format, m_rawPath);
        if (!fits.Ok()) {
            return {SaveOutcome::failed, fits.reason};
        }
        const SnapshotFileResult result = LoadRawSnapshot(*m_image, *file, m_rawPath);
        if (!result.Ok()) {
            return {result.code == IMG_BAD_FORMAT ? SaveOutcome::refused : SaveOutcome::failed,
                    result.reason};
        }
    } catch (const CFileException& e) {
        return {SaveOutcome::failed, e.what()};
    } catch (const std::bad_alloc&) {
        return {SaveOutcome::failed, m_rawPath + ": no memory for the picture"};
    }
    return {SaveOutcome::saved, {}};
}

SaveOutcome RawSnapshotSaver::SaveAsNewFile() {
    const char* extension = ExtensionOf(m_format);
    const std::string base = m_folder + kSeparator + SnapshotBaseName(m_clock());
    const std::string temporary = base + "." + extension + kTemporarySuffix;
    try {
        CDiskFile::MakeFolder(m_folder);
        {
            CDiskFile::Remove(temporary);  // left by a save that was cut off
            CDiskFile file(temporary,
                           CFile::modeWrite | CDiskFile::modeCreateNew | CFile::typeBinary);
            const SnapshotFileResult written = WriteSnapshot(*m_image, file, m_format, temporary);
            if (!written.Ok()) {
                file.Close();
                CDiskFile::Remove(temporary);
                return {SaveOutcome::failed, written.reason};
            }
            file.Close();
        }
        return MoveToFreeName(temporary, base, extension);
    } catch (const CFileException& e) {
        CDiskFile::Remove(temporary);
        return {SaveOutcome::failed, e.what()};
    }
}

SaveOutcome RawSnapshotSaver::MoveToFreeName(const std::string& temporary, const std::string& base,
                                             const char* extension) const {
    for (int n = 1; n <= kMostPerSecond; ++n) {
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
    int removed = 0;
    for (const std::string& name : FilesInFolder(m_folder)) {
        if (EndsWith(name, kTemporarySuffix) && CDiskFile::Remove(m_folder + kSeparator + name)) {
            ++removed;
        }
    }
    return removed;
}
