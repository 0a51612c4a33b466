/*
 * Chooses the destination once, in the constructor, and forwards the file operations to it. The
 * two kinds differ at the end: a named file needs Commit to replace its target, while for standard
 * output Commit just closes.
 */
#include "OutputFile.h"

#include "ReplacingFile.h"
#include "StandardOutputFile.h"

namespace {

std::unique_ptr<CFile> OpenOutput(const std::string& name) {
    if (COutputFile::NamesStandardOutput(name)) {
        return std::make_unique<CStandardOutputFile>();
    }
    return std::make_unique<CReplacingFile>(name);
}

}  // namespace

COutputFile::COutputFile(const std::string& name)
    : m_pFile(OpenOutput(name)), m_bStandardOutput(NamesStandardOutput(name)) {}

COutputFile::~COutputFile() = default;

uint32_t COutputFile::Read(void* buffer, uint32_t count) {
    return m_pFile->Read(buffer, count);
}

void COutputFile::Write(const void* buffer, uint32_t count) {
    m_pFile->Write(buffer, count);
}

uint64_t COutputFile::Seek(int64_t offset, unsigned from) {
    return m_pFile->Seek(offset, from);
}

uint64_t COutputFile::GetLength() const {
    return m_pFile->GetLength();
}

void COutputFile::Close() {
    m_pFile->Close();
}

void COutputFile::Commit() {
    if (m_bStandardOutput) {
        m_pFile->Close();
    } else {
        // The cast holds because OpenOutput and m_bStandardOutput use the same name test, so the
        // object here is a CReplacingFile.
        static_cast<CReplacingFile&>(*m_pFile).Commit();
    }
}
