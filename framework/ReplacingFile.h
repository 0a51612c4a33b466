#pragma once

#include <memory>
#include <string>

#include "DiskFile.h"

// Writes a file under a temporary name beside its target and moves it over
// the target only on Commit, so a write that fails half way never damages or
// empties a file that was there. Without Commit the temporary is removed.
class CReplacingFile : public CFile {
public:
    explicit CReplacingFile(const std::string& targetPath);
    ~CReplacingFile() override;

    uint32_t Read(void* buffer, uint32_t count) override;
    void Write(const void* buffer, uint32_t count) override;
    uint64_t Seek(int64_t offset, unsigned from) override;
    uint64_t GetLength() const override;
    // Closes the temporary without committing it.
    void Close() override;

    // Closes the temporary and moves it over the target.
    void Commit();

    const std::string& GetTemporaryPath() const { return m_strTempPath; }

private:
    std::string m_strTargetPath;
    std::string m_strTempPath;
    std::unique_ptr<CDiskFile> m_pFile;
    bool m_bCommitted = false;
};
