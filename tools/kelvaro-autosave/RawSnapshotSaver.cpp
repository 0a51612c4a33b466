#include "RawSnapshotSaver.h"

#include <chrono>
#include <thread>

#include "base/DiskFile.h"
#include "base/FileException.h"
#include "image/SnapshotImage.h"

namespace {

// The driver may still be writing the file when it announces it: a held
// file is tried again, as the viewer does, for a second at most.
constexpr int kOpenTries = 21;
constexpr auto kOpenRetryPause = std::chrono::milliseconds(50);

// Pictures of one second beyond this many are refused rather than named on.
constexpr int kMostPerSecond = 9999;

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
                                   std::function<LocalTime()> clock)
    : m_rawPath(std::move(rawPath)),
      m_folder(std::move(folder)),
      m_format(format),
      m_clock(std::move(clock)) {}

RawSnapshotSaver::~RawSnapshotSaver() = default;

SaveOutcome RawSnapshotSaver::SaveSnapshot() {
    const SaveOutcome loaded = Load();
    if (loaded.kind != SaveOutcome::saved) {
        return loaded;
    }
    return SaveAsNewFile();
}

SaveOutcome RawSnapshotSaver::Load() {
    try {
        if (!m_image) {
            m_image = std::make_unique<CSnapshotImage>(PictureSize{640, 480});
        }
        const std::unique_ptr<CDiskFile> file = OpenRaw(m_rawPath);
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
    const std::string temporary = base + "." + extension + ".partial";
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
        for (int n = 1; n <= kMostPerSecond; ++n) {
            const std::string name = CandidateName(base, n, extension);
            if (CDiskFile::MoveIfFree(temporary, name)) {
                return {SaveOutcome::saved, name};
            }
        }
        CDiskFile::Remove(temporary);
        return {SaveOutcome::failed, base + ": every name of this second is taken"};
    } catch (const CFileException& e) {
        CDiskFile::Remove(temporary);
        return {SaveOutcome::failed, e.what()};
    }
}
