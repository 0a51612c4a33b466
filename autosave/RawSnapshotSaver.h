#pragma once

// Takes the driver's raw snapshot file into memory with the viewer's
// pipeline, and later saves the picture into a folder as a new file: written
// under a temporary name, then moved to the first free name of the second it
// was taken, so that no file is ever overwritten and no half-written picture
// ever carries a picture's name.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "InterruptedSaveMarker.h"
#include "SnapshotFileNames.h"
#include "base/FileFacts.h"
#include "image/SnapshotFiles.h"
#include "image/SnapshotImage.h"

struct SaveOutcome {
    enum Kind {
        taken,      // read into memory; the save follows
        saved,      // detail: the picture's path
        refused,    // the raw file can't be loaded; detail: why
        failed,     // the picture couldn't be read or saved; detail: why
        unchanged,  // the raw file is the one taken last; detail: which
        lowSpace,   // not saved: the folder's volume is nearly full; detail: how full
    };
    Kind kind;
    std::string detail;
};

// Where and how pictures are saved: the user may change it while the
// auto-saver runs.
struct SavingChoice {
    std::string folder;
    ImageFileType type{ImageFileFormat::png};
    std::string namePattern = kDefaultNamePattern;  // passed NamePatternRefusal
    // A PNG or JPEG says when it was taken, by which camera and program.
    bool addDateAndCamera = true;
};

// A snapshot read from the raw file, held in memory until it is saved.
struct TakenSnapshot {
    // Shared with the clipboard's copy, which may outlast the save.
    std::shared_ptr<CSnapshotImage> image;
    std::optional<FileStamp> stamp;  // the raw file's, as it was read
    LocalTime time;                  // when it was read, which names its file
    SavingChoice saving;             // as it was when the snapshot was taken
    std::string camera;              // the camera's DriverDesc, or ""
    bool shownByViewer = false;      // the viewer was asked to show it too
    std::string keptAs;              // its record in the spool while the session ends
};

struct TakeResult {
    SaveOutcome outcome;
    std::unique_ptr<TakenSnapshot> snapshot;  // when taken
};

// What the client does with a snapshot handed to it: it takes it at once, so
// that the driver may write the next one, and saves it later.
class SnapshotSaver {
public:
    virtual ~SnapshotSaver() = default;
    // Reads the raw file into memory. `read` runs at most once: when the
    // file's bytes are in hand and the file is still held, so that no new
    // snapshot can be written over it before the caller has answered.
    virtual TakeResult Take(const std::function<void()>& read) = 0;
    // Writes a taken snapshot as a new file, its folder made first: saved,
    // failed, or lowSpace when the folder's volume is nearly full. The file
    // says when it was taken (PictureFactsOf), and its last write time is
    // that time, so that a folder sorted by date is in the snapshots'
    // order. Called on another thread than Take, one snapshot at a time.
    virtual SaveOutcome Save(const TakenSnapshot& snapshot) = 0;
    // Whether the raw file still holds the snapshot, not yet written over.
    virtual bool StillInRawFile(const TakenSnapshot& snapshot) const = 0;
    // The snapshots taken and not yet saved, recorded so that a run that
    // ends abnormally leaves them to the next start. Never called on two
    // threads at once.
    virtual void MarkInHand(const std::vector<FileStamp>& stamps) = 0;
};

class MessageLog;

// What a saved snapshot says of itself: when it was taken, the raw file's
// write time, when the driver wrote it (the status is read up to a poll
// later, and a file's name keeps that time); the camera's name; and the
// program. Nothing when the choice says so.
PictureFacts PictureFactsOf(const TakenSnapshot& snapshot);

// Makes the snapshot folder, so that the user finds it before the first
// snapshot; one that can't be made yet is logged, and tried again at each
// save.
void MakeSnapshotFolder(const std::string& folder, MessageLog& log);

class RawSnapshotSaver : public SnapshotSaver {
public:
    // Below this, the disk is left to the user: snapshots go to the viewer.
    static constexpr uint64_t kFreeSpaceFloor = uint64_t{1} << 30;
    using FreeSpace = std::function<std::optional<uint64_t>(const std::string& folder)>;

    // Pictures are named by `namePattern` (SnapshotFileNames.h), which has
    // passed NamePatternRefusal.
    RawSnapshotSaver(std::string rawPath, std::string folder, ImageFileType type,
                     std::function<LocalTime()> clock, FreeSpace freeSpace = FreeBytesAt,
                     std::string namePattern = kDefaultNamePattern);
    ~RawSnapshotSaver() override;

    TakeResult Take(const std::function<void()>& read) override;
    SaveOutcome Save(const TakenSnapshot& snapshot) override;
    bool StillInRawFile(const TakenSnapshot& snapshot) const override;
    void MarkInHand(const std::vector<FileStamp>& stamps) override;

    // Removes what saves cut off before their end left in the folder: files
    // of the temporary suffix that no process holds open. Returns how many.
    int RemoveLeftovers() const;

    // The snapshots in hand are marked at `path` (InterruptedSaveMarker.h)
    // until they are saved.
    void MarkSavesAt(std::string path);
    using InterruptedSaves = InterruptedSaveMarker::InterruptedSaves;
    // At start: what the last run left unsaved, once, but for `handled`
    // (InterruptedSaveMarker::TakeInterrupted).
    InterruptedSaves TakeInterruptedSaves(const std::vector<FileStamp>& handled = {});

    // From the next snapshot taken on; those in hand keep the choice they
    // were taken with. Any thread.
    void ChangeSaving(SavingChoice saving);
    SavingChoice Saving() const;

private:
    TakeResult TakeHeld(const FileStamp& stamp, CFile& raw, const std::function<void()>& read);
    // Moves the written file to the first free name of its second.
    SaveOutcome MoveToFreeName(const std::string& temporary, const std::string& base,
                               const char* extension) const;

    const std::string m_rawPath;
    mutable std::mutex m_savingMutex;
    SavingChoice m_saving;
    const std::function<LocalTime()> m_clock;
    const FreeSpace m_freeSpace;
    // The raw file as it was when it was last taken.
    std::optional<FileStamp> m_takenStamp;
    std::optional<InterruptedSaveMarker> m_marker;
};
