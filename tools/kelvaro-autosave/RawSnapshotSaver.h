#pragma once

// Loads the driver's raw snapshot file with the viewer's pipeline and saves
// the picture into a folder as a new file: written under a temporary name,
// then moved to the first free name of its second, so that no file is ever
// overwritten and no half-written picture ever carries a picture's name.

#include <functional>
#include <memory>
#include <string>

#include "SnapshotFileNames.h"
#include "image/SnapshotFiles.h"

class CSnapshotImage;

struct SaveOutcome {
    enum Kind {
        saved,    // detail: the picture's path
        refused,  // the raw file can't be loaded; detail: why
        failed,   // the picture couldn't be saved; detail: why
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
    RawSnapshotSaver(std::string rawPath, std::string folder, ImageFileFormat format,
                     std::function<LocalTime()> clock);
    ~RawSnapshotSaver() override;

    SaveOutcome SaveSnapshot() override;

    const std::string& Folder() const { return m_folder; }

private:
    SaveOutcome Load();
    SaveOutcome SaveAsNewFile();

    std::string m_rawPath;
    std::string m_folder;
    ImageFileFormat m_format;
    std::function<LocalTime()> m_clock;
    std::unique_ptr<CSnapshotImage> m_image;
};
