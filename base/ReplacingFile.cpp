/*
 * Writes go to a new file beside the target, and Commit either renames it over the target or
 * copies its bytes in; a target that is no regular file is opened directly. An empty m_strTempPath
 * marks that direct case for Commit and the destructor. Errors of the stream operations are
 * rethrown under the target's name.
 */
#include "ReplacingFile.h"

#include <random>
#include <vector>

#include "FileException.h"

CReplacingFile::CReplacingFile(const std::string& targetPath)
    : m_target(InspectSaveTarget(targetPath)) {
    if (m_target.readOnly) {
        throw CFileException(CFileException::readOnlyFile, 0, targetPath);
    }
    if (m_target.kind == SaveTarget::other) {
        m_pFile = std::make_unique<CDiskFile>(m_target.path, modeCreate | modeWrite | typeBinary);
        return;
    }
    UnderTargetName([this] {
        CreateTemporary();
        MatchPermissions(m_target, m_strTempPath);
    });
}

// modeCreateNew makes the open fail on a name in use, so an existing file is never taken over.
// Reading is asked for as well because CopyIntoTarget reads the bytes back.
void CReplacingFile::CreateTemporary() {
    const PathLimits limits = SystemPathLimits();
    std::random_device entropy;
    constexpr int kAttempts = 16;
    for (int attempt = 1;; ++attempt) {
        const std::string candidate = TemporaryPathFor(m_target.path, entropy(), limits);
        try {
            m_pFile = std::make_unique<CDiskFile>(
                candidate, modeCreate | CDiskFile::modeCreateNew | modeReadWrite | typeBinary);
            // Set only once the open has succeeded, so the destructor can't delete a file that
            // this object didn't create.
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
    if (m_bMoved || m_strTempPath.empty()) {
        return;
    }
    // Closed first, since Windows won't delete a file held open without delete sharing.
    m_pFile.reset();
    CDiskFile::Remove(m_strTempPath);
}

uint32_t CReplacingFile::Read(void* buffer, uint32_t count) {
    return UnderTargetName([&] { return m_pFile->Read(buffer, count); });
}

void CReplacingFile::Write(const void* buffer, uint32_t count) {
    UnderTargetName([&] { m_pFile->Write(buffer, count); });
}

uint64_t CReplacingFile::Seek(int64_t offset, unsigned from) {
    return UnderTargetName([&] { return m_pFile->Seek(offset, from); });
}

uint64_t CReplacingFile::GetLength() const {
    return m_pFile->GetLength();
}

void CReplacingFile::Close() {
    UnderTargetName([&] { m_pFile->Close(); });
}

void CReplacingFile::Commit() {
    UnderTargetName([&] {
        if (m_strTempPath.empty()) {
            m_pFile->Close();
        } else if (m_target.linked) {
            CopyIntoTarget();  // the temporary goes with this object
        } else {
            // The bytes must reach the disk before the name changes, or a crash could leave the
            // target's name on unfinished data. Closing comes next because Windows refuses to
            // rename the open file.
            m_pFile->Flush();
            m_pFile->Close();
            CDiskFile::Rename(m_strTempPath, m_target.path);
            // Set after the rename, so that if it throws the destructor still removes the
            // temporary.
            m_bMoved = true;
        }
    });
}

// The finished bytes go into the shared file itself.
void CReplacingFile::CopyIntoTarget() {
    // modeCreate alone empties the file, so a shorter result leaves no old bytes at the end.
    CDiskFile target(m_target.path, modeCreate | modeWrite | typeBinary);
    std::vector<uint8_t> chunk(1 << 16);
    // Writing left the position at the end, where the first read would return 0.
    m_pFile->Seek(0, begin);
    for (uint32_t n; (n = m_pFile->Read(chunk.data(), static_cast<uint32_t>(chunk.size()))) > 0;) {
        target.Write(chunk.data(), n);
    }
    target.Flush();
    target.Close();
}
