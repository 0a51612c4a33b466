/*
 * Checks the log file against real files in a temporary folder, and the logging of a lasting
 * condition against a list in memory. A fixed clock replaces the real one, so whole files can be
 * compared as text and line lengths are known in advance. Each file test starts in an empty folder
 * of its own, which is removed afterwards.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "program/LogFile.h"
#include "program/LoggedCondition.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    // Binary mode shows the line endings exactly as they were written.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Named after the running test so that tests don't meet in one folder. Removing it first
        // clears what an aborted run left.
        folder = fs::temp_directory_path() /
                 ("kelvaro-log-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
};

const LogFile::Clock kFixedClock = [] { return std::string("2026-12-17 08:15:00"); };

}  // namespace

TEST_F(LogFileTest, AppendsStampedLinesToWhatIsThere) {
    const fs::path path = folder / "kelvaro.log";
    // The temporary stream is closed at the end of this statement, so its text is in the file
    // before the log appends.
    std::ofstream(path, std::ios::binary) << "an earlier line\n";
    LogFile log("kelvaro", path.string(), kFixedClock);
    log.Line("started");
    log.Line("snapshot not shown: C:\\VXRA862.RAW: too short");
    EXPECT_EQ(ReadText(path),
              "an earlier line\n"
              "2026-12-17 08:15:00 started\n"
              "2026-12-17 08:15:00 snapshot not shown: C:\\VXRA862.RAW: too short\n");
}

TEST_F(LogFileTest, AFullFileBecomesTheOneOlderFile) {
    const fs::path path = folder / "kelvaro.log";
    const fs::path older = folder / "kelvaro.old.log";
    std::ofstream(older, std::ios::binary) << "the oldest lines\n";
    LogFile log("kelvaro", path.string(), kFixedClock);
    // 19 characters of stamp, a space, 99 of text and a newline make 120.
    const std::string text(99, 'x');  // 120 bytes a line with its stamp
    // One line more than fits, so the file is rotated exactly once. With a limit of 1000, for
    // example, 8 lines (960 bytes) would fit and the 9th would start the new file.
    const uint64_t lines = LogFile::kRotateBytes / 120 + 1;
    for (uint64_t i = 0; i < lines; ++i) {
        log.Line(text);
    }
    EXPECT_LE(fs::file_size(older), LogFile::kRotateBytes);
    // Together with the check above, this says the file was filled as far as whole lines allow:
    // less than one line's room was left.
    EXPECT_GT(fs::file_size(older), LogFile::kRotateBytes - 120);
    EXPECT_EQ(fs::file_size(path), 120u) << "the new file starts with the line that didn't fit";
    EXPECT_EQ(ReadText(older).find("the oldest lines"), std::string::npos)
        << "only one older file is kept";
    EXPECT_EQ(LogFile::OlderPath("C:\\x\\autosave.log"), "C:\\x\\autosave.old.log");
}

TEST_F(LogFileTest, LinesFromSeveralThreadsStayWhole) {
    const fs::path path = folder / "kelvaro.log";
    {
        LogFile log("kelvaro", path.string(), kFixedClock);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            // The log is shared by reference, but t is copied because the loop changes it while
            // the threads run.
            threads.emplace_back([&log, t] {
                for (int i = 0; i < 200; ++i) {
                    log.Line("thread " + std::to_string(t) + " line " + std::to_string(i));
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    std::ifstream in(path);
    int lines = 0;
    for (std::string line; std::getline(in, line); ++lines) {
        // Text from two threads mixed in one line would spoil a line's start or the total of 4 *
        // 200 = 800.
        ASSERT_EQ(line.rfind("2026-12-17 08:15:00 thread ", 0), 0u) << line;
    }
    EXPECT_EQ(lines, 800);
}

// Two processes of a program share its log (a second instance says why it
// ended while the first runs): neither writes over the other's lines.
TEST_F(LogFileTest, TwoWritersOfOneFileKeepEachOthersLines) {
    const std::string path = (folder / "shared.log").string();
    LogFile first("first", path, kFixedClock);
    LogFile second("second", path, kFixedClock);
    first.Line("one");
    second.Line("two");
    // The first writer's end of file has moved since its last line. Writing at a remembered
    // position would overwrite "two".
    first.Line("three");
    EXPECT_EQ(ReadText(path),
              "2026-12-17 08:15:00 one\n2026-12-17 08:15:00 two\n2026-12-17 08:15:00 three\n");
}

TEST_F(LogFileTest, AFolderThatCantBeWrittenCostsOnlyTheFile) {
    LogFile log("kelvaro", (folder / "missing" / "kelvaro.log").string(), kFixedClock);
    log.Line("still said on the console");
    fs::create_directories(folder / "missing");
    // The same object must try the file again after a failure. The line from before the folder
    // existed is not made up for later.
    log.Line("and written once the folder is there");
    EXPECT_EQ(ReadText(folder / "missing" / "kelvaro.log"),
              "2026-12-17 08:15:00 and written once the folder is there\n");
}

TEST(LoggedCondition, LogsTheStartTheChangesAndTheEndOnly) {
    struct Lines : MessageLog {
        void Line(const std::string& text) override { lines.push_back(text); }
        std::vector<std::string> lines;
    } log;
    LoggedCondition refused(log);
    refused.Ends("over");  // never held: nothing to say
    refused.Holds("refused (error 5)");
    // The same text again is silent, a changed text is logged, and only the first Ends after a
    // Holds speaks. Six calls thus leave three lines.
    refused.Holds("refused (error 5)");
    refused.Holds("refused (error 2)");
    refused.Ends("over");
    refused.Ends("over");
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"refused (error 5)", "refused (error 2)", "over"}));
    // Each control character becomes one question mark, so text from outside can't start a line of
    // its own in the log.
    EXPECT_EQ(PrintableText("Cam\nforged line\t"), "Cam?forged line?");
}
