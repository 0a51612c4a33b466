/*
 * Writes to a temporary file beside the target and renames it over the target in Commit, so the
 * old content stays until the new is complete. Without a successful Commit the destructor deletes
 * the temporary file.
 */
#include "ReplacingFile.h"

#include <cstdio>
#include <random>

#include "FileException.h"

namespace {

// Tag 0x1a2b on "out.png" gives "out.png.00001a2b.tmp", in the target's own folder, so the rename
// does not cross volumes.
std::string TemporaryNameFor(const std::string& targetPath, uint32_t tag) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(tag));
    return targetPath + suffix;
}

}  // namespace

CReplacingFile::CReplacingFile(const std::string& targetPath) : m_strTargetPath(targetPath) {
    std::random_device entropy;
    constexpr int kAttempts = 16;
    for (int attempt = 1;; ++attempt) {
        const std::string candidate = TemporaryNameFor(targetPath, entropy());
        try {
            m_pFile = std::make_unique<CDiskFile>(
                candidate, modeCreate | CDiskFile::modeCreateNew | modeReadWrite | typeBinary);
            m_strTempPath = candidate;
            return;
        } catch (const CFileException& e) {
            // Another file took the name: try another; any other failure is final.
            if (e.GetCause() != CFileException::accessDenied || attempt == kAttempts) {
                throw;
            }
        }
    }
}

CReplacingFile::~CReplacingFile() {
    if (m_bCommitted) {
        return;
    }
    // The file is closed first, because Windows does not normally delete one that is still open.
    m_pFile.reset();
    CDiskFile::Remove(m_strTempPath);
}

uint32_t CReplacingFile::Read(void* buffer, uint32_t count) {
    return m_pFile->Read(buffer, count);
}

void CReplacingFile::Write(const void* buffer, uint32_t count) {
    m_pFile->Write(buffer, count);
}

uint64_t CReplacingFile::Seek(int64_t offset, unsigned from) {
    return m_pFile->Seek(offset, from);
}

uint64_t CReplacingFile::GetLength() const {
    return m_pFile->GetLength();
}

void CReplacingFile::Close() {
    m_pFile->Close();
}

void CReplacingFile::Commit() {
    m_pFile->Close();
    CDiskFile::Rename(m_strTempPath, m_strTargetPath);
    // Set last: if Close or Rename throws, the destructor still removes the temporary file.
    m_bCommitted = true;
}
