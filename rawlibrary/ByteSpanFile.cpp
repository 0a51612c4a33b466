/*
 * Serves reads from the caller's bytes at a position that Read and Seek share; nothing is copied
 * until Read, so the bytes must outlive the object.
 */
#include "ByteSpanFile.h"

#include <algorithm>
#include <cstring>

#include "base/FileException.h"

namespace {

const char kName[] = "the raw file in memory";

}  // namespace

uint32_t ByteSpanFile::Read(void* buffer, uint32_t count) {
    if (m_position >= m_size) {
        return 0;
    }
    const uint64_t left = m_size - m_position;
    // A short read is no error: at position 8 of 10, asking for 4 gives 2, and the next read gives
    // 0.
    const uint32_t taken = static_cast<uint32_t>(std::min<uint64_t>(count, left));
    std::memcpy(buffer, m_bytes + m_position, taken);
    m_position += taken;
    return taken;
}

void ByteSpanFile::Write(const void*, uint32_t) {
    throw CFileException(CFileException::accessDenied, 0, kName);
}

uint64_t ByteSpanFile::Seek(int64_t offset, unsigned from) {
    const int64_t base = from == CFile::begin     ? 0
                         : from == CFile::current ? static_cast<int64_t>(m_position)
                                                  : static_cast<int64_t>(m_size);
    // Only a target before the start is refused: with 10 bytes, -4 from the end gives 6 and -11
    // raises. A position past the end is kept, and Read returns 0 there.
    if (offset < -base) {
        throw CFileException(CFileException::badSeek, 0, kName);
    }
    m_position = static_cast<uint64_t>(base + offset);
    return m_position;
}
