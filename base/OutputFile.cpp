/*
 * Picks the destination once, from the name, and hands it out as a plain CFile; Commit then
 * finishes it in the way that destination needs.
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

void COutputFile::Commit() {
    if (m_bStandardOutput) {
        m_pFile->Close();
    } else {
        // The cast holds because the flag and OpenOutput use the same test on the name.
        static_cast<CReplacingFile&>(*m_pFile).Commit();
    }
}
