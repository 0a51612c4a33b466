// A save that reports success is on the disk: the finished temporary file is
// flushed before it is moved into place, and the folder after the move.
// The system's fsync, rename and link are interposed in this test program
// (its own definitions win over the C library's), so the order of the calls
// that reach the disk can be read back.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "RawSnapshotSaver.h"
#include "base/DiskFile.h"
#include "base/ReplacingFile.h"
#include "support/RawFileBuilder.h"

namespace {

// One line per call: "fsync PATH", "rename FROM TO", "link FROM TO".
std::vector<std::string>& DiskCalls() {
    // A function-local static is built on first use, so a recorded call that comes before main
    // still finds a constructed list.
    static std::vector<std::string> calls;
    return calls;
}

std::string PathOf(int fd) {
    char path[PATH_MAX] = {};
    // The kernel keeps a link per open descriptor here, for folders as well as files. readlink
    // writes no terminator, so the length it returns bounds the string; a failed or empty answer
    // gives "?".
    const ssize_t length =
        readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : "?";
}

template <typename Function>
Function Next(const char* name) {
    // RTLD_NEXT looks past this program's own definitions to the C library's. Calling the function
    // by its plain name would enter the recorder again without end.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

std::string Scratch(const std::string& name) {
    const char* dir = std::getenv("TEST_TMPDIR");
    char resolved[PATH_MAX] = {};
    // PathOf reports paths with their links resolved, so the folder is resolved too; a temporary
    // folder reached through a link would otherwise not match the expected lines.
    return std::string(realpath(dir ? dir : "/tmp", resolved)) + "/kelvaro-durable-" + name;
}

// The calls of the saves of one test, from the first that touches `folder`.
std::vector<std::string> CallsUnder(const std::string& folder) {
    std::vector<std::string> under;
    for (const std::string& call : DiskCalls()) {
        // A plain substring match: a line counts if the folder stands in its source or its target.
        // Names that merely begin alike match as well, as autosave.raw does for autosave.
        if (call.find(folder) != std::string::npos) {
            under.push_back(call);
        }
    }
    return under;
}

}  // namespace

extern "C" int fsync(int fd) {
    // The path is looked up while the descriptor is open, and recorded before the real call, so a
    // failing fsync is listed too.
    DiskCalls().push_back("fsync " + PathOf(fd));
    return Next<int (*)(int)>("fsync")(fd);
}

// The noexcept here and on link agrees with the C library's declarations; fsync is declared
// without it.
extern "C" int rename(const char* from, const char* to) noexcept {
    DiskCalls().push_back(std::string("rename ") + from + " " + to);
    return Next<int (*)(const char*, const char*)>("rename")(from, to);
}

extern "C" int link(const char* from, const char* to) noexcept {
    DiskCalls().push_back(std::string("link ") + from + " " + to);
    return Next<int (*)(const char*, const char*)>("link")(from, to);
}

TEST(DurableSave, AReplacedFileIsFlushedBeforeItsMoveAndTheFolderAfterIt) {
    const std::string folder = Scratch("replace");
    CDiskFile::MakeFolder(folder);
    const std::string target = folder + "/picture.bmp";
    std::ofstream(target) << "old";
    DiskCalls().clear();
    std::string temporary;
    {
        CReplacingFile file(target);
        // Asked of the object, since the test does not predict the name, and kept because the
        // object is gone when the calls are compared.
        temporary = file.GetTemporaryPath();
        file.Write("new", 3);
        file.Commit();
    }
    EXPECT_EQ(CallsUnder(folder),
              (std::vector<std::string>{"fsync " + temporary, "rename " + temporary + " " + target,
                                        "fsync " + folder}));
    std::remove(target.c_str());
}

TEST(DurableSave, AHardLinkedTargetIsFlushedAfterTheCopy) {
    const std::string folder = Scratch("linked");
    CDiskFile::MakeFolder(folder);
    const std::string target = folder + "/picture.bmp";
    const std::string other = folder + "/other-name.bmp";
    std::remove(other.c_str());
    std::ofstream(target) << "old";
    ASSERT_EQ(::link(target.c_str(), other.c_str()), 0);
    // The link made above went through the recorder as well; clearing here leaves only the save's
    // calls.
    DiskCalls().clear();
    {
        CReplacingFile file(target);
        file.Write("new", 3);
        file.Commit();
    }
    // Writing in place keeps both names on one file, where a rename would part them. No folder
    // entry changes, so no folder flush is expected.
    EXPECT_EQ(CallsUnder(folder), (std::vector<std::string>{"fsync " + target}));
    std::remove(other.c_str());
    std::remove(target.c_str());
}

TEST(DurableSave, AnAutosavedPictureIsFlushedBeforeItTakesItsNameAndTheFolderAfter) {
    const std::string folder = Scratch("autosave");
    const std::string raw = Scratch("autosave.raw");
    {
        const std::vector<uint8_t> bytes =
            RawFileBuilder::Rgb24(4, 2, std::vector<uint8_t>(24, 7)).Bytes();
        std::ofstream(raw, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // A fixed clock fixes the name: 12:00:05 on this day gives "Snapshot 2026-12-17 12-00-05.bmp".
    const LocalTime noon = {2026, 12, 17, 12, 0, 5};
    RawSnapshotSaver saver(raw, folder, ImageFileFormat::bmp, [&] { return noon; });
    const TakeResult taken = saver.Take([] {});
    ASSERT_TRUE(taken.snapshot) << taken.outcome.detail;
    const std::string name = folder + "/Snapshot 2026-12-17 12-00-05.bmp";
    // A picture left by an earlier run would hold the name, and link refuses a name that exists.
    std::remove(name.c_str());
    DiskCalls().clear();
    const SaveOutcome saved = saver.Save(*taken.snapshot);
    ASSERT_EQ(saved.kind, SaveOutcome::saved) << saved.detail;
    const std::string temporary = name + kTemporarySuffix;
    // The name is taken by link, which fails on an existing file where rename would replace it.
    // Removing the temporary name is not recorded, so it does not appear here.
    EXPECT_EQ(CallsUnder(folder),
              (std::vector<std::string>{"fsync " + temporary, "link " + temporary + " " + name,
                                        "fsync " + folder}));
    std::remove(name.c_str());
    std::remove(raw.c_str());
}
