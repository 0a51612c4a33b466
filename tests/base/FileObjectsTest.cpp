/*
 * Checks CDiskFile and CReplacingFile against real files in a temporary folder, and the in-memory
 * file that stands in for them. The replacement tests follow one path: construct the object on a
 * target, Write, then Commit, looking at the target and the temporary file between the steps.
 * Refusals are checked by the exception's cause and often by its text as well. Sharing, the NUL
 * device and file attributes are tried on Windows only; links, permission bits and FIFOs
 * elsewhere. Tests that write use names of their own and clear them away at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include "base/DiskFile.h"
#include "base/FileException.h"
#include "base/ReplacingFile.h"
#include "base/SaveTarget.h"
#include "base/SystemErrorText.h"
#include "support/MemoryFile.h"

namespace {

// TEST_TMPDIR wins; without it the folder is TEMP or the current one on Windows, and /tmp
// elsewhere. The name is simply appended to a fixed prefix, so an empty name gives the prefix
// itself, which the length-limit test measures.
std::string TempPath(const std::string& name) {
    const char* dir = std::getenv("TEST_TMPDIR");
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
    // The address of the first character is valid for an empty file too, where it is the string's
    // terminator.
    file.Read(&text[0], static_cast<uint32_t>(text.size()));
    return text;
}

// Whatever cannot be opened for reading counts as absent, a folder included, since CDiskFile
// refuses to read one.
bool Exists(const std::string& path) {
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
    // Three of the five bytes are gone, so a request for 8 yields 2 and the next one 0: the end of
    // the file is a short count, not an exception.
    EXPECT_EQ(file.Read(buffer, 8), 2u);
    EXPECT_EQ(file.Read(buffer, 8), 0u);
    // Two back from the end of five bytes is position 3. A position before the start raises
    // instead of being clamped to 0.
    EXPECT_EQ(file.Seek(-2, CFile::end), 3u);
    EXPECT_THROW(file.Seek(-1, CFile::begin), CFileException);

    file.FailReadsAfter(1);
    // Two bytes asked for with only one allowed: the read raises rather than coming back short.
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
    // Relative to position 4, so 6; the read of 8 bytes then finds only the last four, "6789".
    EXPECT_EQ(file.Seek(2, CFile::current), 6u);
    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, 8), 4u);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    // Closed before the removal, because Windows does not by default delete a file that is still
    // open.
    file.Close();
    EXPECT_TRUE(CDiskFile::Remove(path));
}

TEST(DiskFile, MissingFileRaisesFileNotFound) {
    try {
        CDiskFile file(TempPath("no-such-file"), CFile::modeRead);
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
        CDiskFile reader(path, CFile::modeRead | CFile::shareDenyWrite);
        // The second open must happen while the reader is in scope; the denial lasts only as long
        // as its handle.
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
        // Written but not committed: the new bytes are in the temporary file only, so a reader of
        // the target still gets the old contents whole.
        EXPECT_EQ(ReadFile(path), "old contents");
        file.Commit();
        // Checked while the object is alive, so it is Commit that made the temporary name
        // disappear and not the destructor.
        EXPECT_FALSE(Exists(file.GetTemporaryPath()));
    }
    EXPECT_EQ(ReadFile(path), "new");
    CDiskFile::Remove(path);
}

TEST(ReplacingFile, WithoutCommitTheTargetStaysAndTheTemporaryGoes) {
    const std::string path = TempPath("replace-abandon");
    WriteFile(path, "keep me");
    std::string temporary;
    {
        CReplacingFile file(path);
        // Copied out because the check that the file is gone comes after the object's end.
        temporary = file.GetTemporaryPath();
        file.Write("partial", 7);
        EXPECT_TRUE(Exists(temporary));
    }
    EXPECT_FALSE(Exists(temporary));
    EXPECT_EQ(ReadFile(path), "keep me");
    CDiskFile::Remove(path);
}

TEST(ReplacingFile, MissingFolderRaisesBeforeAnythingIsWritten) {
    // The temporary file belongs beside the target, so a missing folder shows in the constructor,
    // before the caller has produced any data.
    EXPECT_THROW(CReplacingFile(TempPath("no-such-dir") + "/out.bmp"), CFileException);
}

TEST(FileException, NamesTheCauseInTheSystemsOwnWords) {
    try {
        CDiskFile file(TempPath("no-such-file"), CFile::modeRead);
        FAIL() << "opened a missing file";
    } catch (const CFileException& e) {
        // ENOENT and ERROR_FILE_NOT_FOUND are both 2.
        const std::string expected = SystemErrorText(2) + " (system error 2)";
        // The expected words come from the system itself, so the test holds whatever language the
        // system's messages are in.
        EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
        EXPECT_EQ(e.GetOsError(), 2);
    }
}

// The limits are passed in as values, so the Windows and POSIX rules are both tried on either
// system. The suffix is a dot, the number as eight hex digits and ".tmp", 13 characters in all. A
// name of 250 is therefore cut to 255 - 13 = 242. In the Windows case the folder with its
// backslash takes 3 + 240 + 1 = 244 of 259, which leaves 15, and so two characters of the name:
// "pi".
TEST(TemporaryPath, KeepsTheNameAndPathLimits) {
    const PathLimits posix = {255, 4095, "/"};
    const PathLimits windows = {255, 259, "\\/"};
    const std::string longName(250, 'n');
    const struct {
        const char* name;
        std::string target;
        PathLimits limits;
        std::string expected;
    } cases[] = {
        {"short name", "/d/x.bmp", posix, "/d/x.bmp.0000abcd.tmp"},
        {"no folder", "x.bmp", posix, "x.bmp.0000abcd.tmp"},
        {"name cut to the component limit", "/d/" + longName, posix,
         "/d/" + longName.substr(0, 242) + ".0000abcd.tmp"},
        {"name cut to the path limit", "C:\\" + std::string(240, 'p') + "\\pic.bmp", windows,
         "C:\\" + std::string(240, 'p') + "\\pi.0000abcd.tmp"},
        {"backslash is no folder on POSIX", "/d/a\\b.bmp", posix, "/d/a\\b.bmp.0000abcd.tmp"},
    };
    for (const auto& c : cases) {
        const std::string path = TemporaryPathFor(c.target, 0xabcd, c.limits);
        EXPECT_EQ(path, c.expected) << c.name;
        EXPECT_LE(path.size(), c.limits.path) << c.name;
    }
    try {
        // The folder takes 3 + 250 + 1 = 254 of 259 characters. The five left cannot hold the 13
        // of the suffix even with the name cut away entirely, though the target itself would fit.
        TemporaryPathFor("C:\\" + std::string(250, 'p') + "\\x", 1, windows);
        FAIL() << "made a temporary path beyond the limit";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.GetCause(), CFileException::nameTooLong);
    }
}

// A target as long as the system allows, in its name or in its whole path:
// the temporary name beside it must still fit.
TEST(ReplacingFile, NameNearTheLengthLimitIsSaved) {
    const PathLimits limits = SystemPathLimits();
    const std::string prefix = TempPath("");
    // The part of the prefix after the last separator counts towards the file name's limit:
    // "kelvaro-test-" is 13 characters, so a limit of 255 leaves room for 242 more. The whole path
    // has a limit of its own, and the smaller remainder decides.
    const std::size_t prefixName = prefix.size() - prefix.find_last_of(limits.separators) - 1;
    const std::string path =
        TempPath(std::string(std::min(limits.name - prefixName, limits.path - prefix.size()), 'n'));
    // One of the two limits must be met exactly; a shorter path would leave room for the suffix
    // and prove nothing.
    ASSERT_TRUE(path.size() == limits.path ||
                path.size() - path.find_last_of(limits.separators) - 1 == limits.name);
    {
        CReplacingFile file(path);
        file.Write("new", 3);
        file.Commit();
    }
    EXPECT_EQ(ReadFile(path), "new");
    CDiskFile::Remove(path);
}

TEST(DiskFile, ReadingRefusesAFolder) {
    const std::string folder = TempPath("folder");
    // A folder left by an earlier run is no error here; create_directory just returns false.
    std::filesystem::create_directory(folder);
    try {
        CDiskFile file(folder, CFile::modeRead);
        FAIL() << "opened a folder for reading";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.GetCause(), CFileException::notRegularFile);
        EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
    }
    std::filesystem::remove(folder);
}

// A folder is made with every missing folder above it; a level that is a
// file is named in the refusal.
TEST(DiskFile, MakeFolderMakesEachMissingLevelAndNamesALevelThatIsAFile) {
    const std::string top = TempPath("levels");
    // Remains of an earlier run would let MakeFolder succeed without making anything.
    std::filesystem::remove_all(top);
    const std::string deep = top + "/2027/01/shots";
    CDiskFile::MakeFolder(deep);
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    CDiskFile::MakeFolder(deep);  // made already: nothing to do

    WriteFile(top + "/file", "x");
    try {
        CDiskFile::MakeFolder(top + "/file/below");
        FAIL() << "made a folder below a file";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.GetCause(), CFileException::notRegularFile);
        // rfind at position 0 is a "starts with" test: the message must open with the level that
        // is in the way, not with the longer path that was asked for.
        EXPECT_EQ(std::string(e.what()).rfind(top + "/file:", 0), 0u) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(top + "/file/below"));
    std::filesystem::remove_all(top);
}

#if defined(_WIN32)
TEST(DiskFile, FileHeldByAnotherProcessIsASharingViolation) {
    const std::string path = TempPath("held");
    WriteFile(path, "x");
    // A share mode of 0 refuses every further open, also from the same process, so the test needs
    // no second process to hold the file.
    const HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    try {
        CDiskFile file(path, CFile::modeRead | CFile::shareDenyWrite);
        FAIL() << "opened a file held with no sharing";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.GetCause(), CFileException::sharingViolation);
        EXPECT_NE(std::string(e.what()).find(SystemErrorText(ERROR_SHARING_VIOLATION) +
                                             " (system error 32)"),
                  std::string::npos)
            << e.what();
    }
    // The handle shares nothing, deletion included, so it must be closed before the file can be
    // removed.
    CloseHandle(held);
    CDiskFile::Remove(path);
}

// The NUL device: refused as an input, written straight into as a target.
TEST(DiskFile, DeviceIsNoInputButATargetToWriteInto) {
    try {
        CDiskFile file("NUL", CFile::modeRead);
        FAIL() << "opened a device for reading";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.GetCause(), CFileException::notRegularFile);
    }
    CReplacingFile device("NUL");
    // An empty temporary path tells that the object writes straight into its target and has
    // nothing to move at Commit.
    EXPECT_TRUE(device.GetTemporaryPath().empty());
    device.Write("gone", 4);
    device.Commit();
}

TEST(ReplacingFile, ReadOnlyTargetIsRefusedAndLeftAsItWas) {
    const std::string path = TempPath("read-only.bmp");
    WriteFile(path, "keep me");
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    try {
        CReplacingFile file(path);
        FAIL() << "opened a read-only target";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.GetCause(), CFileException::readOnlyFile);
        EXPECT_NE(std::string(e.what()).find("read-only"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadFile(path), "keep me");
    // Windows refuses to delete a file with the read-only attribute, so it is cleared first.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    CDiskFile::Remove(path);
}
#else
namespace {

// A folder of the test's own, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() : m_path(TempPath("scratch-XXXXXX")) {
        // mkdtemp overwrites the six X in place, so it is given the string's own buffer and m_path
        // then holds the real name. A constructor cannot use the FAIL or ASSERT macros, which
        // return a value-less result, hence ADD_FAILURE.
        if (::mkdtemp(&m_path[0]) == nullptr) {
            ADD_FAILURE() << "no scratch folder";
        }
    }
    ~ScratchFolder() { std::filesystem::remove_all(m_path); }
    // An empty name gives the folder itself with a slash at its end, which is how OnlyTheseFiles
    // is called.
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// A whole save in one call. Without the Commit the object would drop the new bytes and leave the
// target as it was.
void Save(const std::string& path, const std::string& text) {
    CReplacingFile file(path);
    file.Write(text.data(), static_cast<uint32_t>(text.size()));
    file.Commit();
}

// The word struct is needed because a function has the same name. With followLinks false, lstat
// describes the link itself and not what it points at. A failed call is reported as a test failure
// and returns a zeroed record.
struct stat StatOf(const std::string& path, bool followLinks = true) {
    struct stat info {};
    EXPECT_EQ(followLinks ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// Counts every entry, links and FIFOs too; the iterator leaves out "." and "..". A forgotten
// temporary file makes the count one too high.
bool OnlyTheseFiles(const std::string& folder, std::size_t count) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                  std::filesystem::directory_iterator())) == count;
}

}  // namespace

// A save changes the bytes the user asked for and nothing else: links stay
// links and keep sharing, permission bits stay, devices and FIFOs stay.
TEST(ReplacingFile, SavesIntoWhatTheTargetIs) {
    ScratchFolder dir;

    WriteFile(dir / "real.bmp", "old");
    // A relative link is resolved from the folder the link is in, not from the current folder, so
    // the save must look for real.bmp there.
    ASSERT_EQ(::symlink("real.bmp", (dir / "link.bmp").c_str()), 0);
    Save(dir / "link.bmp", "through the link");
    EXPECT_TRUE(S_ISLNK(StatOf(dir / "link.bmp", false).st_mode));
    EXPECT_EQ(ReadFile(dir / "real.bmp"), "through the link");

    // The link points at a file that does not exist yet: the save must create that file and not
    // replace the link.
    ASSERT_EQ(::symlink("later.bmp", (dir / "dangling.bmp").c_str()), 0);
    Save(dir / "dangling.bmp", "made where it points");
    EXPECT_EQ(ReadFile(dir / "later.bmp"), "made where it points");

    WriteFile(dir / "first.bmp", "old");
    ASSERT_EQ(::link((dir / "first.bmp").c_str(), (dir / "second.bmp").c_str()), 0);
    const ino_t inode = StatOf(dir / "first.bmp").st_ino;
    Save(dir / "first.bmp", "shared");
    EXPECT_EQ(ReadFile(dir / "second.bmp"), "shared");
    // The same inode, still with two names, shows that the bytes were written into the existing
    // file; a file moved into place would have left second.bmp with the old contents.
    EXPECT_EQ(StatOf(dir / "first.bmp").st_ino, inode);
    EXPECT_EQ(StatOf(dir / "first.bmp").st_nlink, 2u);

    // Mode 0200 lets the owner write but not read, so a save must not depend on reading its
    // target. All four modes let the owner write, which the next round's WriteFile needs, as it
    // reuses the file. The mask 07777 drops the file type from st_mode.
    for (const mode_t mode : {0600, 0640, 0604, 0200}) {
        WriteFile(dir / "mode.bmp", "old");
        ASSERT_EQ(::chmod((dir / "mode.bmp").c_str(), mode), 0);
        Save(dir / "mode.bmp", "new");
        EXPECT_EQ(StatOf(dir / "mode.bmp").st_mode & 07777, mode);
    }

    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    std::string received;
    // Opening a FIFO for writing blocks until someone opens it for reading, so the reader needs a
    // thread of its own, started before the save.
    std::thread reader([&] {
        std::ifstream in(dir / "fifo", std::ios::binary);
        received.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    });
    Save(dir / "fifo", "into the fifo");
    // The reader ends when the save closes its end of the FIFO. Only after the join may this
    // thread read the received text.
    reader.join();
    EXPECT_EQ(received, "into the fifo");
    EXPECT_TRUE(S_ISFIFO(StatOf(dir / "fifo").st_mode));

    // real, link, later, dangling, first, second, mode and fifo make eight; the device node, where
    // it can be made, is the ninth.
    std::size_t files = 8;
    // Device 1, 3 is the null device on Linux. Making a device node takes privileges, so a refusal
    // skips this case instead of failing the test.
    if (::mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        Save(dir / "null", "into the device");
        EXPECT_TRUE(S_ISCHR(StatOf(dir / "null").st_mode));
        ++files;
    } else {
        std::printf("no device node made here (not root): that case is skipped\n");
    }
    EXPECT_TRUE(OnlyTheseFiles(dir / "", files)) << "a temporary was left behind";
}

// Read-only by its permission bits, whoever runs the save (root included).
TEST(ReplacingFile, ReadOnlyTargetIsRefusedAndLeftAsItWas) {
    ScratchFolder dir;
    WriteFile(dir / "read-only.bmp", "keep me");
    // The kernel lets root open such a file for writing, so the refusal has to come from the mode
    // bits and not from a failed open.
    ASSERT_EQ(::chmod((dir / "read-only.bmp").c_str(), 0444), 0);
    try {
        CReplacingFile file(dir / "read-only.bmp");
        FAIL() << "opened a read-only target";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.GetCause(), CFileException::readOnlyFile);
        EXPECT_NE(std::string(e.what()).find("read-only.bmp: the file is read-only"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(ReadFile(dir / "read-only.bmp"), "keep me");
    // The refused constructor must leave no temporary file beside the target.
    EXPECT_TRUE(OnlyTheseFiles(dir / "", 1));
}

// A FIFO with no writer would block the open for ever.
TEST(DiskFile, ReadingRefusesAFifoWithoutBlocking) {
    // The destructor removes the folder with the FIFO in it, also when a check fails.
    ScratchFolder dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    try {
        CDiskFile file(dir / "fifo", CFile::modeRead);
        FAIL() << "opened a FIFO for reading";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.GetCause(), CFileException::notRegularFile);
    }
}
#endif
