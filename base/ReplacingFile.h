#pragma once

#include <memory>
#include <string>

#include "DiskFile.h"
#include "FileException.h"
#include "SaveTarget.h"

// Saves a file so that a save which fails half way never damages or empties
// what was there. The bytes go to a temporary file beside the target, and
// Commit moves it over the target in one step, with the target's permission
// bits (and owner, where the system lets us). Without Commit the temporary
// is removed and the target is left as it was.
//
// What the target is decides the rest:
// - a symbolic link: the file it leads to is saved, the link stays;
// - a file with further hard links: Commit copies the finished bytes into
//   it, so that every name keeps sharing it;
// - a device, FIFO or the like: written straight into, with no temporary;
// - read-only: refused (readOnlyFile) before anything is written.
class CReplacingFile : public CFile {
public:
    explicit CReplacingFile(const std::string& targetPath);
    ~CReplacingFile() override;

    uint32_t Read(void* buffer, uint32_t count) override;
    void Write(const void* buffer, uint32_t count) override;
    uint64_t Seek(int64_t offset, unsigned from) override;
    uint64_t GetLength() const override;
    // Closes the file without committing it.
    void Close() override;

    // Closes the file and puts its bytes in the target's place.
    void Commit();

    // Empty when the target is written straight into.
    const std::string& GetTemporaryPath() const { return m_strTempPath; }

private:
    void CreateTemporary();
    void CopyIntoTarget();
    // Runs `step`; a failure of the temporary file is told under the
    // target's name, the one the user gave.
    template <typename Step>
    auto UnderTargetName(Step step) -> decltype(step()) {
        try {
            return step();
        } catch (const CFileException& e) {
            throw CFileException(e.GetCause(), e.GetOsError(), m_target.path);
        }
    }

    SaveTarget m_target;
    std::string m_strTempPath;
    std::unique_ptr<CDiskFile> m_pFile;
    bool m_bMoved = false;  // the temporary has become the target
};
