/*
 * Checks the file classes against memory and real files: short reads at the end, seeking, errors
 * raised as CFileException, and replacement that leaves the old file alone until it is committed.
 * The disk tests use separate names in one temporary folder and remove the files they made. Inner
 * blocks end an object's life before the test looks at what is left on disk.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "framework/DiskFile.h"
#include "framework/FileException.h"
#include "framework/MemoryFile.h"
#include "framework/ReplacingFile.h"

namespace {

std::string TempPath(const std::string& name) {
    const char* dir = std::getenv("TEST_TMPDIR");
    // An empty TEST_TMPDIR counts as unset and falls through to the platform's folder.
    std::string base = dir ? dir : "";
    if (base.empty()) {
#if defined(_WIN32)
        const char* t = std::getenv("TEMP");
        base = t ? t : ".";
#else
        base = "/tmp";
#endif
    }
    return base + "/kelvaro-test-" + name;
}

void WriteFile(const std::string& path, const std::string& text) {
    CDiskFile file(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
    file.Write(text.data(), static_cast<uint32_t>(text.size()));
}

std::string ReadFile(const std::string& path) {
    CDiskFile file(path, CFile::modeRead | CFile::typeBinary);
    std::string text(static_cast<size_t>(file.GetLength()), '\0');
    file.Read(&text[0], static_cast<uint32_t>(text.size()));
    return text;
}

bool Exists(const std::string& path) {
    // Tests by opening for reading, so a file that is there but can't be opened also counts as
    // missing.
    try {
        CDiskFile file(path, CFile::modeRead);
        return true;
    } catch (const CFileException&) {
        return false;
    }
}

}  // namespace

TEST(MemoryFile, ReadsFewerBytesAtTheEndAndFailsOnDemand) {
    CMemoryFile file({1, 2, 3, 4, 5});
    uint8_t buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, 3), 3u);
    // Five bytes in all: after the first three, a request for eight gets two, and the next gets 0
    // without an exception.
    EXPECT_EQ(file.Read(buffer, 8), 2u);
    EXPECT_EQ(file.Read(buffer, 8), 0u);
    // Two back from the end of five is offset 3; a position before the start throws instead.
    EXPECT_EQ(file.Seek(-2, CFile::end), 3u);
    EXPECT_THROW(file.Seek(-1, CFile::begin), CFileException);

    file.FailReadsAfter(1);
    EXPECT_THROW(file.Read(buffer, 2), CFileException);
    file.FailSeeks();
    EXPECT_THROW(file.Seek(0, CFile::begin), CFileException);
}

TEST(DiskFile, WritesReadsAndSeeks) {
    const std::string path = TempPath("disk-file");
    WriteFile(path, "0123456789");
    CDiskFile file(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
    EXPECT_EQ(file.GetLength(), 10u);
    EXPECT_EQ(file.Seek(4, CFile::begin), 4u);
    EXPECT_EQ(file.Seek(2, CFile::current), 6u);
    char buffer[8] = {};
    // Seeking to 4 and then 2 further lands on 6, which leaves four of the ten bytes.
    EXPECT_EQ(file.Read(buffer, 8), 4u);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    // Windows won't normally delete a file that is still open, so close it first.
    file.Close();
    EXPECT_TRUE(CDiskFile::Remove(path));
}

TEST(DiskFile, MissingFileRaisesFileNotFound) {
    try {
        CDiskFile file(TempPath("no-such-file"), CFile::modeRead);
        // Without this, a constructor that raised nothing would let the test pass.
        FAIL() << "opened a missing file";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.GetCause(), CFileException::fileNotFound);
        EXPECT_NE(std::string(e.what()).find("no-such-file"), std::string::npos);
    }
}

#if defined(_WIN32)
TEST(DiskFile, ShareDenyWriteKeepsWritersOut) {
    const std::string path = TempPath("deny-write");
    WriteFile(path, "x");
    {
        // The block ends the reader before the removal below.
        CDiskFile reader(path, CFile::modeRead | CFile::shareDenyWrite);
        EXPECT_THROW(CDiskFile(path, CFile::modeWrite), CFileException);
    }
    CDiskFile::Remove(path);
}
#endif

TEST(ReplacingFile, CommitReplacesTheTargetInOneStep) {
    const std::string path = TempPath("replace-commit");
    WriteFile(path, "old contents");
    {
        CReplacingFile file(path);
        file.Write("new", 3);
        // Still the old text although the new bytes have been written: they go to the temporary
        // file until Commit.
        EXPECT_EQ(ReadFile(path), "old contents");
        file.Commit();
        EXPECT_FALSE(Exists(file.GetTemporaryPath()));
    }
    // Read after the object is gone, to show that its destructor leaves a committed file in place.
    EXPECT_EQ(ReadFile(path), "new");
    CDiskFile::Remove(path);
}

TEST(ReplacingFile, WithoutCommitTheTargetStaysAndTheTemporaryGoes) {
    const std::string path = TempPath("replace-abandon");
    WriteFile(path, "keep me");
    std::string temporary;
    {
        CReplacingFile file(path);
        // Copied out because the path is needed after the object is destroyed.
        temporary = file.GetTemporaryPath();
        file.Write("partial", 7);
        // Shows that the temporary did exist, so its absence below means it was cleaned up.
        EXPECT_TRUE(Exists(temporary));
    }
    EXPECT_FALSE(Exists(temporary));
    EXPECT_EQ(ReadFile(path), "keep me");
    CDiskFile::Remove(path);
}

TEST(ReplacingFile, MissingFolderRaisesBeforeAnythingIsWritten) {
    // No Write or Commit is called: the constructor itself must throw when the target's folder
    // doesn't exist.
    EXPECT_THROW(CReplacingFile(TempPath("no-such-dir") + "/out.bmp"), CFileException);
}
