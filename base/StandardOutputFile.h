#pragma once

#include "File.h"

// Standard output as a file to write into, in binary mode, for tools whose
// output name is "-". It can't be read or sought; Close flushes it and
// raises when what was written could not all be delivered.
class CStandardOutputFile : public CFile {
public:
    CStandardOutputFile();

    uint32_t Read(void* buffer, uint32_t count) override;
    void Write(const void* buffer, uint32_t count) override;
    uint64_t Seek(int64_t offset, unsigned from) override;
    uint64_t GetLength() const override;
    void Close() override;

private:
    uint64_t m_nWritten = 0;
};
