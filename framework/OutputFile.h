#pragma once

#include <memory>
#include <string>

#include "File.h"

// Where a command-line tool writes its result: the named file, saved the way
// CReplacingFile saves (replaced only by Commit), or standard output when
// the name is "-".
class COutputFile : public CFile {
public:
    explicit COutputFile(const std::string& name);
    ~COutputFile() override;

    static bool NamesStandardOutput(const std::string& name) { return name == "-"; }

    uint32_t Read(void* buffer, uint32_t count) override;
    void Write(const void* buffer, uint32_t count) override;
    uint64_t Seek(int64_t offset, unsigned from) override;
    uint64_t GetLength() const override;
    void Close() override;

    // Puts the whole result in place: the file replaced, or standard output
    // flushed.
    void Commit();

private:
    std::unique_ptr<CFile> m_pFile;
    bool m_bStandardOutput;
};
