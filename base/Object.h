#pragma once

// Root of the program's class hierarchy: objects that are owned and deleted
// through a base pointer derive from it.
class CObject {
public:
    CObject() = default;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
    virtual ~CObject() = default;
};
