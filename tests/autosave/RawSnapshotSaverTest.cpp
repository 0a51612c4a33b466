// Saving a handed snapshot as a new file: the viewer's bytes, a name per
// second that never replaces a file, nothing half-written left behind, and
// a reason for every refusal.
#include "FileSnapshotSpool.h"
#include "RawSnapshotSaver.h"
#include "SessionEnd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#if defined(_WIN32)
#include <windows.h>

#include <thread>
#endif

#include "base/DiskFile.h"
#include "base/FileFacts.h"
#include "base/FolderFiles.h"
#include "image/SnapshotFiles.h"
#include "image/SnapshotImage.h"
#include "program/MessageLog.h"
#include "support/MemoryFile.h"
#include "support/RawFileBuilder.h"

namespace {

#if defined(_WIN32)
const char kSep[] = "\\";
constexpr int64_t kStampsPerSecond = 10000000;  // FILETIME's 100 ns
#else
const char kSep[] = "/";
constexpr int64_t kStampsPerSecond = 1000000000;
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

// What the client does with a handed snapshot, at once.
SaveOutcome TakeAndSave(RawSnapshotSaver& saver) {
    bool read = false;
    const TakeResult taken = saver.Take([&] { read = true; });
    if (!taken.snapshot) {
        EXPECT_NE(taken.outcome.kind, SaveOutcome::taken);
        return taken.outcome;
    }
    EXPECT_TRUE(read);
    return saver.Save(*taken.snapshot);
}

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
    EXPECT_EQ(SnapshotBaseName(kDefaultNamePattern, {2026, 1, 2, 3, 4, 5}),
              "Snapshot 2026-01-02 03-04-05");
    EXPECT_EQ(CandidateName("Snapshot x", 1, "png"), "Snapshot x.png");
    EXPECT_EQ(CandidateName("Snapshot x", 2, "png"), "Snapshot x (2).png");
    EXPECT_EQ(CandidateName("Snapshot x", 12, "bmp"), "Snapshot x (12).bmp");
}

TEST(SnapshotFileNames, PatternsGiveTheirFieldsAndRefuseWhatWindowsCantName) {
    const LocalTime leapDay = {2028, 2, 29, 23, 59, 7};
    struct Accepted {
        const char* pattern;
        const char* name;
    };
    const Accepted accepted[] = {
        {kDefaultNamePattern, "Snapshot 2028-02-29 23-59-07"},
        {"%Y%m%d-%H%M%S", "20280229-235907"},
        {"day %j of %Y", "day 060 of 2028"},
        {"Café %d.%m", "Café 29.02"},
        {"CON%m", "CON02"},
        {"COM\u2074", "COM\u2074"},
        {"LPT\u00B9\u00B9", "LPT\u00B9\u00B9"},
        {"photo", "photo"},
        {"%Y\\%m\\Snapshot %H-%M-%S", "2028\\02\\Snapshot 23-59-07"},
        {"Desk\\%Y-%m-%d\\%H%M%S", "Desk\\2028-02-29\\235907"},
    };
    for (const Accepted& a : accepted) {
        EXPECT_EQ(NamePatternRefusal(a.pattern), "") << a.pattern;
        EXPECT_EQ(SnapshotBaseName(a.pattern, leapDay), a.name) << a.pattern;
    }
    EXPECT_EQ(SnapshotBaseName("%j", {2027, 3, 1, 0, 0, 0}), "060");
    EXPECT_EQ(SnapshotBaseName("%j", {2026, 12, 31, 0, 0, 0}), "365");

    struct Refused {
        const char* pattern;
        const char* because;
    };
    const Refused refused[] = {
        {"", "empty"},
        {"%y-%m", "'%y' is no field"},
        {"100%", "'%' is no field"},
        {"%%Y", "'%%' is no field"},
        {"Snapshot %Y.", "end in a dot"},
        {"Snapshot %Y ", "end in a dot or a space"},
        {"con", "device"},
        {"NUL.%Y", "device"},
        {"Com1 ", "end in a dot or a space"},
        {"lpt9", "device"},
        {"COM\u00B9", "device"},
        {"com\u00B2.%Y", "device"},
        {"LPT\u00B3", "device"},
        {"%Y/%m/%d", "'/'"},
        {"ab:c", "':'"},
        // Folders by date, but never outside the snapshot folder.
        {"..\\%Y", "holds .."},
        {"%Y\\..\\x", "holds .."},
        {"C:\\x", "starts at a root or a drive"},
        {"a:b", "starts at a root or a drive"},
        {"\\\\server\\x", "starts at a root or a drive"},
        {"\\x", "starts at a root or a drive"},
        {"%Y\\CON\\x", "device"},
        {"%Y\\\\x", "empty"},
        {"%Y\\", "empty"},
        {"why?", "'?'"},
        {"a*b", "'*'"},
        {"tab\tname", "control character"},
    };
    for (const Refused& r : refused) {
        const std::string refusal = NamePatternRefusal(r.pattern);
        EXPECT_NE(refusal.find(r.because), std::string::npos) << r.pattern << ": " << refusal;
    }
}

TEST_F(Saver, SavesTheViewersBytesUnderANameThatIsFreeAndLeavesNoPartialFile) {
    const std::vector<uint8_t> raw =
        RawFileBuilder::I420(640, 480, RandomBytes(460800, 7)).Output(800, 600).Bytes();
    WriteAll(rawPath, raw);
    RawSnapshotSaver saver(rawPath, folder, ImageFileFormat::bmp, [] { return kNoon; });
    const SaveOutcome first = TakeAndSave(saver);
    ASSERT_EQ(first.kind, SaveOutcome::saved) << first.detail;
    EXPECT_EQ(first.detail, In("Snapshot 2026-12-17 12-00-05.bmp"));
    EXPECT_EQ(ReadAll(first.detail), ViewerBitmap(raw));

    WriteAll(In("Snapshot 2026-12-17 12-00-05 (2).bmp"), {'k', 'e', 'e', 'p'});
    // The driver's next snapshot.
    WriteAll(rawPath, RawFileBuilder::Rgb24(6, 4, AsymmetricPicture(6, 4, 8)).Bytes());
    const SaveOutcome third = TakeAndSave(saver);
    ASSERT_EQ(third.kind, SaveOutcome::saved) << third.detail;
    EXPECT_EQ(third.detail, In("Snapshot 2026-12-17 12-00-05 (3).bmp"));
    EXPECT_EQ(ReadAll(In("Snapshot 2026-12-17 12-00-05 (2).bmp")),
              (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(Exists(In("Snapshot 2026-12-17 12-00-05.bmp.kelvaro-partial")));
}

// The owner changes the settings while a snapshot waits to be saved: it
// is saved as it was taken, and the next one as now chosen.
TEST_F(Saver, AChangedChoiceSavesTheNextSnapshotAndOneInHandKeepsItsOwn) {
    WriteAll(rawPath, RawFileBuilder::Rgb24(6, 4, AsymmetricPicture(6, 4, 3)).Bytes());
    RawSnapshotSaver saver(rawPath, folder, ImageFileFormat::bmp, [] { return kNoon; });
    const TakeResult inHand = saver.Take([] {});
    ASSERT_TRUE(inHand.snapshot) << inHand.outcome.detail;
    const std::string other = folder + kSep + "other";
    saver.ChangeSaving({other, ImageFileType(ImageFileFormat::jpg, 90), "Desk %H%M%S"});
    EXPECT_EQ(saver.Saving().folder, other);
    const SaveOutcome first = saver.Save(*inHand.snapshot);
    EXPECT_EQ(first.detail, In("Snapshot 2026-12-17 12-00-05.bmp"));

    WriteAll(rawPath, RawFileBuilder::Rgb24(8, 4, AsymmetricPicture(8, 4, 4)).Bytes());
    const SaveOutcome next = TakeAndSave(saver);
    ASSERT_EQ(next.kind, SaveOutcome::saved) << next.detail;
    EXPECT_EQ(next.detail, other + kSep + "Desk 120005.jpg");
    CDiskFile::Remove(next.detail);
    std::remove(other.c_str());
}

TEST_F(Saver, WritesPngWhenAsked) {
    WriteAll(rawPath, RawFileBuilder::Rgb24(6, 4, AsymmetricPicture(6, 4, 3)).Bytes());
    RawSnapshotSaver saver(rawPath, folder, ImageFileFormat::png, [] { return kNoon; });
    const SaveOutcome saved = TakeAndSave(saver);
    ASSERT_EQ(saved.kind, SaveOutcome::saved) << saved.detail;
    EXPECT_EQ(saved.detail, In("Snapshot 2026-12-17 12-00-05.png"));
    const std::vector<uint8_t> png = ReadAll(saved.detail);
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8),
              (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
}

TEST_F(Saver, RefusesWhatTheViewerRefusesAndFailsWithTheReason) {
    RawSnapshotSaver saver(rawPath, folder, ImageFileFormat::bmp, [] { return kNoon; });
    const SaveOutcome missing = TakeAndSave(saver);
    EXPECT_EQ(missing.kind, SaveOutcome::failed);
    EXPECT_NE(missing.detail.find(rawPath), std::string::npos) << missing.detail;

    WriteAll(rawPath, {1, 2, 3});
    const SaveOutcome refused = TakeAndSave(saver);
    EXPECT_EQ(refused.kind, SaveOutcome::refused);
    EXPECT_EQ(refused.detail, rawPath + ": the file ends inside its header");
    EXPECT_FALSE(Exists(In("Snapshot 2026-12-17 12-00-05.bmp")));
}

// Found before the snapshot is answered, while the raw file still holds it
// for the viewer.
// The folder's work is the save's, off the driver's wait: a folder that
// can't be made takes nothing from the answer, and fails the save with the
// level that is in the way.
TEST_F(Saver, AFolderThatCantBeMadeFailsTheSaveNotTheTake) {
    WriteAll(rawPath, RawFileBuilder::Rgb24(6, 4, AsymmetricPicture(6, 4, 3)).Bytes());
    // A file where the folder should be.
    WriteAll(folder, {'x'});
    RawSnapshotSaver saver(rawPath, folder + kSep + "below", ImageFileFormat::bmp,
                           [] { return kNoon; });
    bool read = false;
    const TakeResult taken = saver.Take([&] { read = true; });
    ASSERT_TRUE(taken.snapshot) << taken.outcome.detail;
    EXPECT_TRUE(read);
    const SaveOutcome saved = saver.Save(*taken.snapshot);
    EXPECT_EQ(saved.kind, SaveOutcome::failed);
    EXPECT_EQ(saved.detail.rfind(folder + ":", 0), 0u) << saved.detail;
    CDiskFile::Remove(folder);
}

// Any user may write such a raw file; the JPEG encoder counts its bytes in
// int. Refused from the header, before a byte of the 2 GB is read, while the
// raw file still holds the snapshot for the viewer.
TEST_F(Saver, APictureTooLargeForJpegFailsTheTakeForTheViewer) {
    constexpr uint32_t kPayload = uint32_t{196608} * 10932;  // rows padded to 4 bytes
    RawFileBuilder sparse;
    sparse.header.width = 65535;
    sparse.header.height = 10932;
    sparse.header.dataSize = kPayload;
    WriteAll(rawPath, sparse.Bytes());
    std::filesystem::resize_file(rawPath, uint64_t{24} + kPayload);
    RawSnapshotSaver saver(rawPath, folder, ImageFileFormat::jpg, [] { return kNoon; });
    bool read = false;
    const TakeResult taken = saver.Take([&] { read = true; });
    EXPECT_EQ(taken.outcome.kind, SaveOutcome::failed);
    EXPECT_FALSE(read);
    EXPECT_NE(taken.outcome.detail.find("can't be stored as JPEG"), std::string::npos)
        << taken.outcome.detail;
    CDiskFile::Remove(rawPath);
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
    ASSERT_EQ(TakeAndSave(saver).kind, SaveOutcome::saved);
    const SaveOutcome again = TakeAndSave(saver);
    EXPECT_EQ(again.kind, SaveOutcome::unchanged);
    EXPECT_EQ(again.detail, rawPath + " is the snapshot taken last");
    EXPECT_FALSE(Exists(In("Snapshot 2026-12-17 12-00-05 (2).bmp")));

    WriteAll(rawPath, RawFileBuilder::Rgb24(6, 5, AsymmetricPicture(6, 5, 9)).Bytes());
    EXPECT_EQ(TakeAndSave(saver).kind, SaveOutcome::saved);
    EXPECT_TRUE(Exists(In("Snapshot 2026-12-17 12-00-05 (2).bmp")));
}

TEST_F(Saver, BelowTheFreeSpaceFloorNothingIsWritten) {
    WriteAll(rawPath, RawFileBuilder::Rgb24(6, 4, AsymmetricPicture(6, 4, 9)).Bytes());
    uint64_t free = RawSnapshotSaver::kFreeSpaceFloor - 1;
    RawSnapshotSaver saver(
        rawPath, folder, ImageFileFormat::bmp, [] { return kNoon; },
        [&](const std::string&) { return std::optional<uint64_t>(free); });
    bool read = false;
    const TakeResult taken = saver.Take([&] { read = true; });
    ASSERT_TRUE(taken.snapshot) << "the take answers the driver whatever the disk holds";
    EXPECT_TRUE(read);
    const SaveOutcome full = saver.Save(*taken.snapshot);
    EXPECT_EQ(full.kind, SaveOutcome::lowSpace);
    EXPECT_NE(full.detail.find("1023 MB are free"), std::string::npos) << full.detail;
    EXPECT_FALSE(Exists(In("Snapshot 2026-12-17 12-00-05.bmp")));
    free = RawSnapshotSaver::kFreeSpaceFloor;
    EXPECT_EQ(saver.Save(*taken.snapshot).kind, SaveOutcome::saved);
}

// The picture is held in memory: the driver may write its next snapshot
// over the raw file at once, and the save still writes the one taken, named
// by the second it was taken.
TEST_F(Saver, SavesThePictureTakenUnderItsOwnSecondWhateverTheRawFileHoldsByThen) {
    const std::vector<uint8_t> raw =
        RawFileBuilder::Rgb24(6, 4, AsymmetricPicture(6, 4, 11)).Bytes();
    WriteAll(rawPath, raw);
    LocalTime now = kNoon;
    RawSnapshotSaver saver(rawPath, folder, ImageFileFormat::bmp, [&] { return now; });
    const TakeResult taken = saver.Take([] {});
    ASSERT_TRUE(taken.snapshot) << taken.outcome.detail;
    EXPECT_TRUE(saver.StillInRawFile(*taken.snapshot));

    WriteAll(rawPath, RawFileBuilder::Rgb24(7, 4, AsymmetricPicture(7, 4, 12)).Bytes());
    now.minute = 1;
    EXPECT_FALSE(saver.StillInRawFile(*taken.snapshot));
    const SaveOutcome saved = saver.Save(*taken.snapshot);
    ASSERT_EQ(saved.kind, SaveOutcome::saved) << saved.detail;
    EXPECT_EQ(saved.detail, In("Snapshot 2026-12-17 12-00-05.bmp"));
    EXPECT_EQ(ReadAll(saved.detail), ViewerBitmap(raw));
}

// The snapshots in hand are marked on disk: a run cut off before they are
// saved leaves the mark, and the next start learns how many there were and
// whether the raw file still holds one of them, once.
TEST_F(Saver, SnapshotsLeftInHandAreFoundOnceAtTheNextStart) {
    const std::string marker = folder + ".saving";
    CDiskFile::Remove(marker);
    WriteAll(rawPath, RawFileBuilder::Rgb24(6, 4, AsymmetricPicture(6, 4, 9)).Bytes());
    const std::optional<FileStamp> stamp = StampOf(rawPath);
    ASSERT_TRUE(stamp);
    {
        RawSnapshotSaver saver(rawPath, folder, ImageFileFormat::bmp, [] { return kNoon; });
        saver.MarkSavesAt(marker);
        saver.MarkInHand({{1, 2}, *stamp});
        ASSERT_TRUE(Exists(marker));
        saver.MarkInHand({});
        EXPECT_FALSE(Exists(marker)) << "nothing in hand, no mark";
        // What a run killed in the middle of its saves leaves behind.
        saver.MarkInHand({{1, 2}, *stamp, {3, 4}});
    }
    RawSnapshotSaver next(rawPath, folder, ImageFileFormat::bmp, [] { return kNoon; });
    next.MarkSavesAt(marker);
    const RawSnapshotSaver::InterruptedSaves interrupted = next.TakeInterruptedSaves();
    EXPECT_EQ(interrupted.count, 3);
    EXPECT_TRUE(interrupted.rawUnchanged);
    EXPECT_EQ(next.TakeInterruptedSaves().count, 0) << "never tried again in a loop";

    next.MarkInHand({*stamp});
    WriteAll(rawPath, RawFileBuilder::Rgb24(6, 5, AsymmetricPicture(6, 5, 9)).Bytes());
    RawSnapshotSaver third(rawPath, folder, ImageFileFormat::bmp, [] { return kNoon; });
    third.MarkSavesAt(marker);
    const RawSnapshotSaver::InterruptedSaves changed = third.TakeInterruptedSaves();
    EXPECT_EQ(changed.count, 1);
    EXPECT_FALSE(changed.rawUnchanged) << "the raw file is another snapshot by now";
}

#if defined(_WIN32)
// Antivirus, the search indexer or a sync client opens a file just written
// for a moment: the move to the picture's name waits for it.
TEST_F(Saver, AMoveHeldUpForAMomentByAnotherProgramIsTriedAgain) {
    // Large and noisy, so that the encoding lasts long enough to be caught.
    const std::vector<uint8_t> raw =
        RawFileBuilder::Rgb24(1280, 960, RandomBytes(1280 * 960 * 3, 13)).Bytes();
    WriteAll(rawPath, raw);
    RawSnapshotSaver saver(rawPath, folder, ImageFileFormat::png, [] { return kNoon; });
    const TakeResult taken = saver.Take([] {});
    ASSERT_TRUE(taken.snapshot) << taken.outcome.detail;

    const std::string temporary = In("Snapshot 2026-12-17 12-00-05.png.kelvaro-partial");
    bool held = false;
    // Opens the file as soon as it is made and keeps it from being moved
    // until a while after its bytes are written.
    std::thread indexer([&] {
        HANDLE file = INVALID_HANDLE_VALUE;
        for (int tries = 0; tries < 20000 && file == INVALID_HANDLE_VALUE; ++tries) {
            file = CreateFileA(temporary.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            Sleep(file == INVALID_HANDLE_VALUE ? 1 : 0);
        }
        held = file != INVALID_HANDLE_VALUE;
        for (int tries = 0; held && tries < 20000 && GetFileSize(file, nullptr) == 0; ++tries) {
            Sleep(0);
        }
        Sleep(300);
        CloseHandle(file);
    });
    const SaveOutcome saved = saver.Save(*taken.snapshot);
    indexer.join();
    ASSERT_TRUE(held) << "the temporary file was never caught";
    ASSERT_EQ(saved.kind, SaveOutcome::saved) << saved.detail;
    EXPECT_EQ(saved.detail, In("Snapshot 2026-12-17 12-00-05.png"));
    EXPECT_FALSE(Exists(temporary));
}
#endif

namespace {

class FakeLog : public MessageLog {
public:
    void Line(const std::string& text) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

}  // namespace

// What the end of a session kept comes back whole at the next start, and
// is saved there under the name it would have had; a record is given once,
// so that one whose save ends the program is dropped, not tried again and
// again; one that isn't a record is refused with the reason.
TEST_F(Saver, ASnapshotKeptAtTheSessionsEndIsSavedAtTheNextStartAsItWouldHaveBeen) {
    const std::vector<uint8_t> raw =
        RawFileBuilder::I420(640, 480, RandomBytes(460800, 21)).Output(1024, 768).Bytes();
    WriteAll(rawPath, raw);
    const std::string spoolFolder = folder + "-spool";
    std::filesystem::remove_all(spoolFolder);
    FakeLog log;
    RawSnapshotSaver saver(rawPath, folder, ImageFileType(ImageFileFormat::jpg, 90),
                           [] { return kNoon; });
    saver.ChangeSaving({folder, ImageFileFormat::bmp, "Desk %H%M%S"});
    TakeResult taken = saver.Take([] {});
    ASSERT_TRUE(taken.snapshot) << taken.outcome.detail;
    // Any user may write DriverDesc: a line break in it writes no line of
    // the record.
    taken.snapshot->camera = "Cam\nfolder " + folder + "-elsewhere";
    {
        FileSnapshotSpool spool(spoolFolder, log);
        const std::string id = spool.Keep(*taken.snapshot);
        ASSERT_FALSE(id.empty()) << testing::PrintToString(log.lines);
        WriteAll(spoolFolder + kSep + "bogus.snapshot", {'x', '\n'});
    }

    FileSnapshotSpool next(spoolFolder, log);
    RawSnapshotSaver later(rawPath, folder, ImageFileFormat::png, [] { return LocalTime{}; });
    const std::vector<FileStamp> handled = SaveWhatTheLastSessionKept(next, later, log);
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0], *taken.snapshot->stamp);
    EXPECT_EQ(ReadAll(In("Desk 120005.bmp")), ViewerBitmap(raw)) << "as taken, where it was to go";
    ASSERT_EQ(log.lines.size(), 2u) << testing::PrintToString(log.lines);
    EXPECT_NE(log.lines[0].find("Desk 120005.bmp, the snapshot taken at 2026-12-17 12:00:05 that "
                                "the end of the last session cut off"),
              std::string::npos)
        << log.lines[0];
    EXPECT_NE(log.lines[1].find("bogus.snapshot is no record of a snapshot"), std::string::npos)
        << log.lines[1];
    EXPECT_EQ(FilesInFolder(spoolFolder), std::vector<std::string>{}) << "each record dropped";

    // A start that ends while it saves a record leaves it taken: the start
    // after drops it.
    FileSnapshotSpool third(spoolFolder, log);
    ASSERT_FALSE(third.Keep(*taken.snapshot).empty());
    ASSERT_EQ(third.TakeKept().size(), 1u);
    const std::vector<SnapshotSpool::Kept> again = FileSnapshotSpool(spoolFolder, log).TakeKept();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_FALSE(again[0].snapshot);
    EXPECT_NE(again[0].why.find("the last start ended while it saved this snapshot"),
              std::string::npos);
    std::filesystem::remove_all(spoolFolder);
    std::filesystem::remove_all(folder);
}

// A pattern's folders are made as they are needed; the picture says when
// it was taken and by which camera, and its write time is that time, the
// raw file's; with the choice off it holds the pixels alone, as before.
TEST_F(Saver, FoldersByDateAndThePicturesOwnDate) {
    WriteAll(rawPath, RawFileBuilder::Rgb24(6, 4, AsymmetricPicture(6, 4, 3)).Bytes());
    // A day before now: the picture's time is the raw file's, not its save's.
    const int64_t written = StampOf(rawPath)->writeTime - 86400 * kStampsPerSecond;
    ASSERT_TRUE(SetWriteTime(rawPath, written));
    RawSnapshotSaver saver(rawPath, folder, ImageFileFormat::png, [] { return kNoon; });
    saver.ChangeSaving({folder, ImageFileType(ImageFileFormat::png), "%Y\\%m\\Snap %H-%M-%S"});
    TakeResult taken = saver.Take([] {});
    ASSERT_TRUE(taken.snapshot) << taken.outcome.detail;
    taken.snapshot->camera = "VXRA862";
    // A file where the year's folder should be: the save fails with it named,
    // for the viewer to show the snapshot, and leaves no picture behind.
    CDiskFile::MakeFolder(folder);
    WriteAll(In("2026"), {'x'});
    ASSERT_TRUE(Exists(In("2026")));
    const SaveOutcome blocked = saver.Save(*taken.snapshot);
    EXPECT_EQ(blocked.kind, SaveOutcome::failed);
    EXPECT_NE(blocked.detail.find(In("2026")), std::string::npos) << blocked.detail;
    EXPECT_EQ(FilesInFolder(folder), std::vector<std::string>{"2026"});
    CDiskFile::Remove(In("2026"));
    const SaveOutcome saved = saver.Save(*taken.snapshot);
    ASSERT_EQ(saved.kind, SaveOutcome::saved) << saved.detail;
    EXPECT_EQ(saved.detail, In(std::string("2026") + kSep + "12" + kSep + "Snap 12-00-05.png"));
    EXPECT_EQ(StampOf(saved.detail)->writeTime, written);
    const std::vector<uint8_t> png = ReadAll(saved.detail);
    const std::string text(png.begin(), png.end());
    EXPECT_NE(text.find("eXIf"), std::string::npos);
    EXPECT_NE(text.find("VXRA862"), std::string::npos);
    EXPECT_EQ(PictureFactsOf(*taken.snapshot).taken->second, LocalMomentOf(written)->second);
    EXPECT_TRUE(FilesInFolder(folder).empty()) << "no partial file left";

    taken.snapshot->saving.addDateAndCamera = false;
    const SaveOutcome plain = saver.Save(*taken.snapshot);
    ASSERT_EQ(plain.kind, SaveOutcome::saved) << plain.detail;
    CMemoryFile expected;
    ASSERT_TRUE(WriteSnapshot(*taken.snapshot->image, expected, ImageFileFormat::png, "x").Ok());
    EXPECT_EQ(ReadAll(plain.detail), expected.Bytes()) << "today's bytes, nothing added";
    CDiskFile::Remove(saved.detail);
    CDiskFile::Remove(plain.detail);
    std::filesystem::remove_all(folder + kSep + "2026");
}
