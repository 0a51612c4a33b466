#pragma once

#include <cstdint>
#include <vector>

#include "base/File.h"

// A test double for CFile: a file held in memory. Tests, benchmarks and the
// fuzzer feed bytes to the image operations through it, and make the
// "device" fail at a chosen point.
class CMemoryFile : public CFile {
public:
    static constexpr uint64_t kNever = UINT64_MAX;

    CMemoryFile() = default;
    explicit CMemoryFile(std::vector<uint8_t> bytes);

    uint32_t Read(void* buffer, uint32_t count) override;
    void Write(const void* buffer, uint32_t count) override;
    uint64_t Seek(int64_t offset, unsigned from) override;
    uint64_t GetLength() const override;
    void Close() override;

    // Reads that would go past this many bytes in all raise CFileException.
    void FailReadsAfter(uint64_t bytes) { m_nReadBudget = bytes; }
    // Writes that would go past this many bytes in all raise, after storing
    // what fitted in the budget, as a full disk does.
    void FailWritesAfter(uint64_t bytes) { m_nWriteBudget = bytes; }
    void FailSeeks() { m_bFailSeeks = true; }

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    int WriteCalls() const { return m_nWriteCalls; }

private:
    std::vector<uint8_t> m_bytes;
    uint64_t m_nPosition = 0;
    uint64_t m_nReadBudget = kNever;
    uint64_t m_nWriteBudget = kNever;
    bool m_bFailSeeks = false;
    int m_nWriteCalls = 0;
};
