/*
 * Keeps a file's bytes in a vector and serves reads, writes and seeks from one shared position.
 * Reads and writes each draw on their own byte budget, which runs down across calls, so a failure
 * can be placed in the middle of a longer operation. Failures are raised as CFileException.
 */
#include "MemoryFile.h"

#include <algorithm>
#include <cstring>

#include "base/FileException.h"

namespace {
const char kName[] = "memory file";
}

CMemoryFile::CMemoryFile(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

uint32_t CMemoryFile::Read(void* buffer, uint32_t count) {
    // The full request is charged, even near the end of the file: with a budget of 50, asking for
    // 100 bytes raises although only 10 are left.
    if (count > m_nReadBudget) {
        throw CFileException(CFileException::hardIO, 0, kName);
    }
    m_nReadBudget -= count;
    // A seek may go past the end; the test keeps the unsigned subtraction from wrapping.
    const uint64_t available = m_nPosition < m_bytes.size() ? m_bytes.size() - m_nPosition : 0;
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, available));
    if (n > 0) {
        std::memcpy(buffer, m_bytes.data() + m_nPosition, n);
    }
    m_nPosition += n;
    return n;
}

void CMemoryFile::Write(const void* buffer, uint32_t count) {
    ++m_nWriteCalls;
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, m_nWriteBudget));
    m_nWriteBudget -= n;
    const uint64_t end = m_nPosition + n;
    if (end > m_bytes.size()) {
        // Growing fills any gap left by such a seek with zeros.
        m_bytes.resize(end);
    }
    if (n > 0) {
        std::memcpy(m_bytes.data() + m_nPosition, buffer, n);
    }
    m_nPosition = end;
    if (n < count) {
        throw CFileException(CFileException::diskFull, 0, kName);
    }
}

uint64_t CMemoryFile::Seek(int64_t offset, unsigned from) {
    int64_t base = 0;
    if (from == current) {
        base = static_cast<int64_t>(m_nPosition);
    } else if (from == end) {
        base = static_cast<int64_t>(m_bytes.size());
    }
    // From the end of 10 bytes, -10 reaches the start and -11 raises.
    if (m_bFailSeeks || (offset < 0 && -offset > base)) {
        throw CFileException(CFileException::badSeek, 0, kName);
    }
    m_nPosition = static_cast<uint64_t>(base + offset);
    return m_nPosition;
}

uint64_t CMemoryFile::GetLength() const {
    return m_bytes.size();
}

void CMemoryFile::Close() {}
