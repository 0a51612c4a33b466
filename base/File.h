#pragma once

#include <cstdint>

// A file object: a byte stream with a position. Every failure of the device
// raises CFileException; reading at the end of the file is no failure and
// simply returns fewer bytes than asked for.
class CFile {
public:
    enum SeekPosition : unsigned { begin = 0, current = 1, end = 2 };

    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareDenyWrite = 0x0020,
        modeCreate = 0x1000,
        typeBinary = 0x8000,
        // With modeCreate: an existing file is opened as it is, not emptied.
        modeNoTruncate = 0x10000,
    };

    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    virtual ~CFile() = default;

    // Returns how many bytes were read; fewer than count only at the end.
    virtual uint32_t Read(void* buffer, uint32_t count) = 0;
    // Writes all count bytes or raises.
    virtual void Write(const void* buffer, uint32_t count) = 0;
    // Moves the position and returns the new one, counted from the start.
    virtual uint64_t Seek(int64_t offset, unsigned from) = 0;
    virtual uint64_t GetLength() const = 0;
    virtual void Close() = 0;
};
