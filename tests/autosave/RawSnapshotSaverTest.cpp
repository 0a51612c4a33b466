// Saving a handed snapshot as a new file: the viewer's bytes, a name per
// second that never replaces a file, nothing half-written left behind, and
// a reason for every refusal.
#include "RawSnapshotSaver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/DiskFile.h"
#include "image/SnapshotImage.h"
#include "support/MemoryFile.h"
#include "support/RawFileBuilder.h"

namespace {

#if defined(_WIN32)
const char kSep[] = "\\";
#else
const char kSep[] = "/";
#endif

std::string Scratch(const std::string& name) {
    const char* dir = std::getenv("TEST_TMPDIR");
#if defined(_WIN32)
    const char* fallback = std::getenv("TEMP");
#else
    const char* fallback = "/tmp";
#endif
    return std::string(dir ? dir : fallback ? fallback : ".") + kSep + "kelvaro-autosave-" + name;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::string& path) {
    return std::ifstream(path).good();
}

// What the viewer's Save As writes for the raw file.
std::vector<uint8_t> ViewerBitmap(const std::vector<uint8_t>& raw) {
    CSnapshotImage image({640, 480});
    CMemoryFile in(raw);
    EXPECT_EQ(image.LoadRaw(in), IMG_OK);
    CMemoryFile out;
    EXPECT_EQ(image.SaveBitmap(out), IMG_OK);
    return out.Bytes();
}

const LocalTime kNoon = {2026, 12, 17, 12, 0, 5};

class Saver : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = Scratch(test);
        rawPath = Scratch(test + ".raw");
        for (const char* name :
             {"Snapshot 2026-12-17 12-00-05.bmp", "Snapshot 2026-12-17 12-00-05 (2).bmp",
              "Snapshot 2026-12-17 12-00-05 (3).bmp", "Snapshot 2026-12-17 12-00-05.png",
              "Snapshot 2026-12-17 12-00-05.bmp.kelvaro-partial"}) {
            CDiskFile::Remove(folder + kSep + name);
        }
        CDiskFile::Remove(rawPath);
        std::remove(folder.c_str());
    }
    std::string In(const std::string& name) const { return folder + kSep + name; }

    std::string folder;
    std::string rawPath;
};

}  // namespace

TEST(SnapshotFileNames, StampAndSuffix) {
    EXPECT_EQ(SnapshotBaseName({2026, 1, 2, 3, 4, 5}), "Snapshot 2026-01-02 03-04-05");
    EXPECT_EQ(CandidateName("Snapshot x", 1, "png"), "Snapshot x.png");
    EXPECT_EQ(CandidateName("Snapshot x", 2, "png"), "Snapshot x (2).png");
    EXPECT_EQ(CandidateName("Snapshot x", 12, "bmp"), "Snapshot x (12).bmp");
}

TEST_F(Saver, SavesTheViewersBytesUnderANameThatIsFreeAndLeavesNoPartialFile) {
    const std::vector<uint8_t> raw =
        RawFileBuilder::I420(640, 480, RandomBytes(460800, 7)).Output(800, 600).Bytes();
    WriteAll(rawPath, raw);
    RawSnapshotSaver saver(rawPath, folder, ImageFileFormat::bmp, [] { return kNoon; });
    const SaveOutcome first = saver.SaveSnapshot();
    ASSERT_EQ(first.kind, SaveOutcome::saved) << first.detail;
    EXPECT_EQ(first.detail, In("Snapshot 2026-12-17 12-00-05.bmp"));
    EXPECT_EQ(ReadAll(first.detail), ViewerBitmap(raw));

    WriteAll(In("Snapshot 2026-12-17 12-00-05 (2).bmp"), {'k', 'e', 'e', 'p'});
    // The driver's next snapshot.
    WriteAll(rawPath, RawFileBuilder::Rgb24(6, 4, AsymmetricPicture(6, 4, 8)).Bytes());
    const SaveOutcome third = saver.SaveSnapshot();
    ASSERT_EQ(third.kind, SaveOutcome::saved) << third.detail;
    EXPECT_EQ(third.detail, In("Snapshot 2026-12-17 12-00-05 (3).bmp"));
    EXPECT_EQ(ReadAll(In("Snapshot 2026-12-17 12-00-05 (2).bmp")),
              (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(Exists(In("Snapshot 2026-12-17 12-00-05.bmp.kelvaro-partial")));
}

TEST_F(Saver, WritesPngWhenAsked) {
    WriteAll(rawPath, RawFileBuilder::Rgb24(6, 4, AsymmetricPicture(6, 4, 3)).Bytes());
    RawSnapshotSaver saver(rawPath, folder, ImageFileFormat::png, [] { return kNoon; });
    const SaveOutcome saved = saver.SaveSnapshot();
    ASSERT_EQ(saved.kind, SaveOutcome::saved) << saved.detail;
    EXPECT_EQ(saved.detail, In("Snapshot 2026-12-17 12-00-05.png"));
    const std::vector<uint8_t> png = ReadAll(saved.detail);
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8),
              (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
}

TEST_F(Saver, RefusesWhatTheViewerRefusesAndFailsWithTheReason) {
    RawSnapshotSaver saver(rawPath, folder, ImageFileFormat::bmp, [] { return kNoon; });
    const SaveOutcome missing = saver.SaveSnapshot();
    EXPECT_EQ(missing.kind, SaveOutcome::failed);
    EXPECT_NE(missing.detail.find(rawPath), std::string::npos) << missing.detail;

    WriteAll(rawPath, {1, 2, 3});
    const SaveOutcome refused = saver.SaveSnapshot();
    EXPECT_EQ(refused.kind, SaveOutcome::refused);
    EXPECT_EQ(refused.detail, rawPath + ": the file ends inside its header");
    EXPECT_FALSE(Exists(In("Snapshot 2026-12-17 12-00-05.bmp")));
}

TEST_F(Saver, AFolderThatCantBeMadeFailsTheSave) {
    WriteAll(rawPath, RawFileBuilder::Rgb24(6, 4, AsymmetricPicture(6, 4, 3)).Bytes());
    // A file where the folder should be.
    WriteAll(folder, {'x'});
    RawSnapshotSaver saver(rawPath, folder, ImageFileFormat::bmp, [] { return kNoon; });
    const SaveOutcome failed = saver.SaveSnapshot();
    EXPECT_EQ(failed.kind, SaveOutcome::failed);
    EXPECT_NE(failed.detail.find(folder), std::string::npos) << failed.detail;
    CDiskFile::Remove(folder);
}

TEST(DiskFileMoves, MoveIfFreeNeverReplacesAFile) {
    const std::string from = Scratch("move-from");
    const std::string to = Scratch("move-to");
    CDiskFile::Remove(to);
    WriteAll(from, {'a'});
    WriteAll(to, {'b'});
    EXPECT_FALSE(CDiskFile::MoveIfFree(from, to));
    EXPECT_EQ(ReadAll(to), std::vector<uint8_t>{'b'});
    EXPECT_EQ(ReadAll(from), std::vector<uint8_t>{'a'});
    CDiskFile::Remove(to);
    EXPECT_TRUE(CDiskFile::MoveIfFree(from, to));
    EXPECT_EQ(ReadAll(to), std::vector<uint8_t>{'a'});
    EXPECT_FALSE(Exists(from));
    CDiskFile::Remove(to);
}

// A cut-off save's file is its own suffix's, and only those go; nothing
// else in the folder is touched.
TEST_F(Saver, RemovesOnlyTheLeftoversOfItsOwnSuffix) {
    CDiskFile::MakeFolder(folder);
    const std::vector<std::string> leftovers = {"Snapshot 2026-01-01 00-00-00.png.kelvaro-partial",
                                                "Snapshot 2025-12-31 23-59-59.bmp.kelvaro-partial"};
    const std::vector<std::string> kept = {"holiday.png.partial", "notes.kelvaro-partial.txt",
                                           "Snapshot 2026-01-01 00-00-00.png"};
    for (const std::string& name : leftovers) {
        WriteAll(In(name), {'x'});
    }
    for (const std::string& name : kept) {
        WriteAll(In(name), {'k'});
    }
    RawSnapshotSaver saver(rawPath, folder, ImageFileFormat::png, [] { return kNoon; });
    EXPECT_EQ(saver.RemoveLeftovers(), 2);
    for (const std::string& name : leftovers) {
        EXPECT_FALSE(Exists(In(name))) << name;
    }
    for (const std::string& name : kept) {
        EXPECT_TRUE(Exists(In(name))) << name;
        CDiskFile::Remove(In(name));
    }
}

// Anyone may set the client's status 1 again: a raw file the driver hasn't
// rewritten is not saved twice, and a rewritten one is.
TEST_F(Saver, SavesARawFileOnceUntilTheDriverRewritesIt) {
    const std::vector<uint8_t> raw =
        RawFileBuilder::Rgb24(6, 4, AsymmetricPicture(6, 4, 9)).Bytes();
    WriteAll(rawPath, raw);
    RawSnapshotSaver saver(rawPath, folder, ImageFileFormat::bmp, [] { return kNoon; });
    ASSERT_EQ(saver.SaveSnapshot().kind, SaveOutcome::saved);
    const SaveOutcome again = saver.SaveSnapshot();
    EXPECT_EQ(again.kind, SaveOutcome::unchanged);
    EXPECT_NE(again.detail.find(In("Snapshot 2026-12-17 12-00-05.bmp")), std::string::npos);
    EXPECT_FALSE(Exists(In("Snapshot 2026-12-17 12-00-05 (2).bmp")));

    WriteAll(rawPath, RawFileBuilder::Rgb24(6, 5, AsymmetricPicture(6, 5, 9)).Bytes());
    EXPECT_EQ(saver.SaveSnapshot().kind, SaveOutcome::saved);
    EXPECT_TRUE(Exists(In("Snapshot 2026-12-17 12-00-05 (2).bmp")));
}

TEST_F(Saver, BelowTheFreeSpaceFloorNothingIsWritten) {
    WriteAll(rawPath, RawFileBuilder::Rgb24(6, 4, AsymmetricPicture(6, 4, 9)).Bytes());
    uint64_t free = RawSnapshotSaver::kFreeSpaceFloor - 1;
    RawSnapshotSaver saver(
        rawPath, folder, ImageFileFormat::bmp, [] { return kNoon; },
        [&](const std::string&) { return std::optional<uint64_t>(free); });
    const SaveOutcome full = saver.SaveSnapshot();
    EXPECT_EQ(full.kind, SaveOutcome::lowSpace);
    EXPECT_NE(full.detail.find("1023 MB are free"), std::string::npos) << full.detail;
    EXPECT_FALSE(Exists(In("Snapshot 2026-12-17 12-00-05.bmp")));
    free = RawSnapshotSaver::kFreeSpaceFloor;
    EXPECT_EQ(saver.SaveSnapshot().kind, SaveOutcome::saved);
}

// A save in progress is marked on disk: a run cut off in the middle leaves
// the mark, and the next start hands that snapshot to the viewer once, if
// the raw file is still it.
TEST_F(Saver, ASaveCutOffIsFoundOnceAtTheNextStart) {
    const std::string marker = folder + ".saving";
    CDiskFile::Remove(marker);
    WriteAll(rawPath, RawFileBuilder::Rgb24(6, 4, AsymmetricPicture(6, 4, 9)).Bytes());
    {
        RawSnapshotSaver saver(rawPath, folder, ImageFileFormat::bmp, [] { return kNoon; });
        saver.MarkSavesAt(marker);
        ASSERT_EQ(saver.SaveSnapshot().kind, SaveOutcome::saved);
        EXPECT_FALSE(Exists(marker)) << "a save that ends takes its mark away";
    }
    // What a run killed in the middle of a save leaves behind.
    const std::optional<FileStamp> stamp = StampOf(rawPath);
    ASSERT_TRUE(stamp);
    const std::string mark = std::to_string(stamp->size) + " " + std::to_string(stamp->writeTime);
    WriteAll(marker, std::vector<uint8_t>(mark.begin(), mark.end()));
    {
        std::ofstream append(marker, std::ios::binary | std::ios::app);
        append << '\n';
    }
    RawSnapshotSaver next(rawPath, folder, ImageFileFormat::bmp, [] { return kNoon; });
    next.MarkSavesAt(marker);
    const RawSnapshotSaver::InterruptedSave interrupted = next.TakeInterruptedSave();
    EXPECT_TRUE(interrupted.found);
    EXPECT_TRUE(interrupted.rawUnchanged);
    EXPECT_FALSE(next.TakeInterruptedSave().found) << "never tried again in a loop";

    WriteAll(marker, std::vector<uint8_t>(mark.begin(), mark.end()));
    WriteAll(rawPath, RawFileBuilder::Rgb24(6, 5, AsymmetricPicture(6, 5, 9)).Bytes());
    const RawSnapshotSaver::InterruptedSave changed = next.TakeInterruptedSave();
    EXPECT_TRUE(changed.found);
    EXPECT_FALSE(changed.rawUnchanged) << "the raw file is another snapshot by now";
}
