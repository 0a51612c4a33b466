#pragma once

// Loads the driver's raw snapshot file with the viewer's pipeline and saves
// the picture into a folder as a new file: written under a temporary name,
// then moved to the first free name of its second, so that no file is ever
// overwritten and no half-written picture ever carries a picture's name.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "SnapshotFileNames.h"
#include "base/FileFacts.h"
#include "image/SnapshotFiles.h"

class CSnapshotImage;

struct SaveOutcome {
    enum Kind {
        saved,      // detail: the picture's path
        refused,    // the raw file can't be loaded; detail: why
        failed,     // the picture couldn't be saved; detail: why
        unchanged,  // the raw file is the one saved last; detail: which
        lowSpace,   // the folder's volume is nearly full; detail: how full
    };
    Kind kind;
    std::string detail;
};

// What the client does with a snapshot handed to it.
class SnapshotSaver {
public:
    virtual ~SnapshotSaver() = default;
    virtual SaveOutcome SaveSnapshot() = 0;
};

class RawSnapshotSaver : public SnapshotSaver {
public:
    // Below this, the disk is left to the owner: snapshots go to the viewer.
    static constexpr uint64_t kFreeSpaceFloor = uint64_t{1} << 30;
    using FreeSpace = std::function<std::optional<uint64_t>(const std::string& folder)>;

    RawSnapshotSaver(std::string rawPath, std::string folder, ImageFileFormat format,
                     std::function<LocalTime()> clock, FreeSpace freeSpace = FreeBytesAt);
    ~RawSnapshotSaver() override;

    SaveOutcome SaveSnapshot() override;

    // Files end with this while they are written; no other program's do.
    static constexpr char kTemporarySuffix[] = ".kelvaro-partial";
    // Removes what saves cut off before their end left in the folder: files
    // of the temporary suffix that no process holds open. Returns how many.
    int RemoveLeftovers() const;

    // Each save is marked at `path` (as "SIZE WRITETIME" of the raw file)
    // until it ends, so that a run that ends abnormally in the middle of one
    // (a crash, a kill) leaves the mark for the next start.
    void MarkSavesAt(std::string path) { m_markerPath = std::move(path); }
    struct InterruptedSave {
        bool found = false;
        bool rawUnchanged = false;  // the raw file is still the one being saved
    };
    // At start: the save the last run didn't end, if any. The mark is gone
    // afterwards, so that a save that ends the program is never tried again
    // in a loop.
    InterruptedSave TakeInterruptedSave();

    const std::string& Folder() const { return m_folder; }

private:
    SaveOutcome Load();
    SaveOutcome SaveAsNewFile();
    SaveOutcome LoadAndSave(const std::optional<FileStamp>& stamp);
    void Mark(const FileStamp& stamp) const;
    // Moves the written file to the first free name of its second.
    SaveOutcome MoveToFreeName(const std::string& temporary, const std::string& base,
                               const char* extension) const;

    std::string m_rawPath;
    std::string m_folder;
    ImageFileFormat m_format;
    std::function<LocalTime()> m_clock;
    FreeSpace m_freeSpace;
    std::unique_ptr<CSnapshotImage> m_image;
    // The raw file as it was when it was last saved, and where it went.
    std::optional<FileStamp> m_savedStamp;
    std::string m_savedAs;
    std::string m_markerPath;
};
