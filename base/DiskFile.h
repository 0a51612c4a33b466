#pragma once

#include <cstdint>
#include <string>

#include "File.h"

// A file on disk. The constructor opens it with CFile's flags and raises
// CFileException when it can't; the destructor closes it quietly.
class CDiskFile : public CFile {
public:
    // Fails when the file already exists; for temporary files.
    static constexpr unsigned modeCreateNew = 0x2000;

    CDiskFile(const std::string& path, unsigned flags);
    ~CDiskFile() override;

    uint32_t Read(void* buffer, uint32_t count) override;
    void Write(const void* buffer, uint32_t count) override;
    uint64_t Seek(int64_t offset, unsigned from) override;
    uint64_t GetLength() const override;
    void Close() override;
    // Waits until the device holds every byte written: a file that is about
    // to be moved over another must be whole on the disk before the move
    // is, or a power cut could leave neither the old bytes nor the new.
    void Flush();

    // Moves from over to, replacing a file that is there, in one step; on
    // the disk when this returns (the folder's entry too).
    static void Rename(const std::string& from, const std::string& to);
    // Moves from to `to` unless a file is there already: false then, and
    // nothing moved. Raises on any other failure. On the disk when it
    // returns true.
    static bool MoveIfFree(const std::string& from, const std::string& to);
    // Makes the folder unless it exists, with every missing folder above it.
    // Raises when it can't, naming the level that failed.
    static void MakeFolder(const std::string& path);
    // Deletes the file; returns false when it could not.
    static bool Remove(const std::string& path) noexcept;

private:
    static bool OpensForReading(unsigned flags) {
        return (flags & (modeWrite | modeReadWrite)) == 0;
    }

    std::string m_strPath;
    // A POSIX descriptor or a Win32 HANDLE; kClosed when not open.
    intptr_t m_hFile;
};
