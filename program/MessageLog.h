#pragma once

#include <string>

// Where a program's messages go, behind a seam: LogFile writes them to the
// console and a file, tests collect them.
class MessageLog {
public:
    virtual ~MessageLog() = default;
    virtual void Line(const std::string& text) = 0;
};

// Text from outside (a registry value, a file name) made fit for one log
// line: control characters, which could break or forge lines, become '?'.
inline std::string PrintableText(const std::string& text) {
    std::string printable = text;
    for (char& c : printable) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = '?';
        }
    }
    return printable;
}
