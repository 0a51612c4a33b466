#pragma once

#include <string>

// Where a program's messages go, behind a seam: LogFile writes them to the
// console and a file, tests collect them.
class MessageLog {
public:
    virtual ~MessageLog() = default;
    virtual void Line(const std::string& text) = 0;
};
