#pragma once

// A read-only file over bytes the caller owns, for the image operations
// that read from a CFile.

#include <cstddef>
#include <cstdint>

#include "base/File.h"

class ByteSpanFile : public CFile {
public:
    ByteSpanFile(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}

    uint32_t Read(void* buffer, uint32_t count) override;
    // Raises: the bytes are only read.
    void Write(const void* buffer, uint32_t count) override;
    uint64_t Seek(int64_t offset, unsigned from) override;
    uint64_t GetLength() const override { return m_size; }
    void Close() override {}

private:
    const uint8_t* const m_bytes;
    const size_t m_size;
    uint64_t m_position = 0;
};
