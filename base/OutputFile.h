#pragma once

#include <memory>
#include <string>

#include "File.h"

// Where a command-line tool writes its result: the named file, saved the way
// CReplacingFile saves (replaced only by Commit), or standard output when
// the name is "-".
class COutputFile {
public:
    explicit COutputFile(const std::string& name);
    ~COutputFile();

    static bool NamesStandardOutput(const std::string& name) { return name == "-"; }

    CFile& File() { return *m_pFile; }
    // Puts the whole result in place: the file replaced, or standard output
    // flushed.
    void Commit();

private:
    std::unique_ptr<CFile> m_pFile;
    bool m_bStandardOutput;
};
