#pragma once

#include <string>
#include <vector>

// The program's arguments in UTF-8, as every file name inside the programs
// is. On Windows they are read again from the wide command line, since the
// runtime's argv has already turned characters outside the ANSI code page
// into '?'; elsewhere argv is UTF-8 already.
class Utf8Arguments {
public:
    Utf8Arguments(int argc, char** argv);
    Utf8Arguments(const Utf8Arguments&) = delete;
    Utf8Arguments& operator=(const Utf8Arguments&) = delete;

    int Count() const { return static_cast<int>(m_text.size()); }
    // argv-style pointers into the texts, ending with a null pointer.
    char** Argv() { return m_pointers.data(); }

private:
    std::vector<std::string> m_text;
    std::vector<char*> m_pointers;
};
