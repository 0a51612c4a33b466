// kelvaro-autosave.exe beside the real kelvaro.exe, with camsim as the
// camera driver: every snapshot becomes a file, what can't be saved reaches
// the viewer, and the registration follows the camera and the client's life.
#include "AutosaveFixture.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "base/FileFacts.h"
#include "image/PictureFacts.h"

TEST_F(Autosave, EverySnapshotBecomesTheViewersBitmapWhileTheViewerStaysHidden) {
    ASSERT_TRUE(StartClient("--format bmp"));
    std::vector<std::vector<uint8_t>> raws;
    uint32_t seed = 1;
    for (RawSnapshotFormat format : {RAW_FORMAT_RGB24, RAW_FORMAT_I420}) {
        for (const SIZE output :
             {SIZE{640, 480}, SIZE{800, 600}, SIZE{1024, 768}, SIZE{1280, 960}, SIZE{1280, 600}}) {
            raws.push_back(VgaRaw(format, output.cx, output.cy, seed++));
        }
    }
    raws.push_back(RawFileBuilder::Rgb24(320, 240, AsymmetricPicture(320, 240, seed)).Bytes());
    Burst(raws);
    std::vector<std::vector<uint8_t>> expected;
    for (const auto& raw : raws) {
        expected.push_back(ViewerBitmap(raw));
    }
    ExpectFiles(expected);
    EXPECT_FALSE(probe.FrameVisible());
    EXPECT_EQ(GetLocalMachineDword(kClientKey, camera::kSnapshotStatus, 9), 0u);
}

TEST_F(Autosave, PngFilesHoldTheConvertersBytes) {
    ASSERT_TRUE(StartClient("--no-metadata"));
    const std::vector<std::vector<uint8_t>> raws = {VgaRaw(RAW_FORMAT_I420, 1024, 768, 5),
                                                    VgaRaw(RAW_FORMAT_RGB24, 640, 480, 6)};
    Burst(raws);
    std::vector<std::vector<uint8_t>> expected;
    for (size_t i = 0; i < raws.size(); ++i) {
        const std::string raw = probe.TempPath("burst-" + std::to_string(i) + ".raw");
        const std::string png = probe.TempPath("converted-" + std::to_string(i) + ".png");
        ASSERT_EQ(RunProcess("\"" + m_converter + "\" convert \"" + raw + "\" \"" + png + "\""), 0);
        expected.push_back(ReadWholeFile(png));
    }
    ExpectFiles(expected);
    for (const std::string& name : Pictures(folder)) {
        EXPECT_EQ(name.substr(name.size() - 4), ".png") << name;
        EXPECT_EQ(name.rfind("Snapshot 20", 0), 0u) << name;
    }
}

// A kept PNG and JPEG say when they were taken and by which camera: the
// same bytes as kelvaro-raw's with that time and DriverDesc, the time their
// own write time, which is the raw file's.
TEST_F(Autosave, KeptPicturesSayWhenAndByWhichCameraAsTheConverterDoes) {
    for (const char* format : {"png", "jpg"}) {
        ASSERT_TRUE(StartClient(std::string("--format ") + format));
        const std::vector<uint8_t> raw = VgaRaw(RAW_FORMAT_I420, 800, 600, 11);
        Burst({raw});
        ASSERT_TRUE(WaitFor([&] { return Pictures(folder).size() == 1; }, 20000)) << format;
        const std::string kept = folder + "\\" + Pictures(folder)[0];
        const std::vector<uint8_t> bytes = ReadMovedFile(kept);
        const std::optional<FileStamp> keptStamp = StampOf(kept);
        const std::optional<FileStamp> rawStamp = StampOf(camera::kRawSnapshotPath);
        ASSERT_TRUE(keptStamp && rawStamp);
        EXPECT_EQ(keptStamp->writeTime, rawStamp->writeTime) << "the time taken";
        const std::optional<LocalMoment> taken = LocalMomentOf(keptStamp->writeTime);
        ASSERT_TRUE(taken);
        char milliseconds[8] = {};
        std::snprintf(milliseconds, sizeof milliseconds, ".%03d", taken->millisecond);
        std::string iso = IsoDateTime(*taken);
        iso.insert(19, milliseconds);
        const std::string converted = probe.TempPath(std::string("converted.") + format);
        ASSERT_EQ(RunProcess("\"" + m_converter + "\" convert \"" + probe.TempPath("burst-0.raw") +
                             "\" \"" + converted + "\" --taken " + iso + " --camera " + kDesc),
                  0);
        EXPECT_EQ(bytes, ReadWholeFile(converted)) << format << " at " << iso;
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_NE(text.find(kDesc), std::string::npos) << format;
        StopClient();
        DeleteFileA(kept.c_str());
    }
}

TEST_F(Autosave, ASnapshotThatCantBeSavedIsShownByTheViewer) {
    WriteFile(probe.TempPath("blocker"), {'x'});
    folder = probe.TempPath("blocker") + "\\pictures";  // a folder that can't be made
    ASSERT_TRUE(StartClient("--format bmp"));
    Burst({VgaRaw(RAW_FORMAT_I420, 800, 600, 9)});
    ASSERT_TRUE(probe.WaitShown());
    EXPECT_TRUE(WaitFor([&] { return probe.FrameVisible(); }, 10000));
    EXPECT_EQ(probe.StatusPane(1), "800 x 600");
    EXPECT_TRUE(Logged("handed to the viewer instead"));
    EXPECT_EQ(GetLocalMachineDword(kClientKey, camera::kSnapshotStatus, 9), 0u);

    // A burst waits for the viewer to let go of each raw file before the
    // next one is written over it.
    Burst({VgaRaw(RAW_FORMAT_RGB24, 640, 480, 10), VgaRaw(RAW_FORMAT_I420, 1024, 768, 11),
           VgaRaw(RAW_FORMAT_RGB24, 1280, 960, 12)});
    ASSERT_TRUE(probe.WaitShown());
    EXPECT_TRUE(WaitFor([&] { return probe.StatusPane(1) == "1280 x 960"; }, 10000));
}

TEST_F(Autosave, ARefusedFileIsLoggedAndTheNextSnapshotIsSaved) {
    ASSERT_TRUE(StartClient("--format bmp"));
    const std::vector<uint8_t> good = VgaRaw(RAW_FORMAT_RGB24, 640, 480, 4);
    Burst({{0x18, 0x00, 0x07}, good});
    ExpectFiles({ViewerBitmap(good)});
    EXPECT_TRUE(Logged("snapshot not saved: C:\\VXRA862.RAW: the file ends inside its header"));
    EXPECT_FALSE(probe.FrameVisible());
}

TEST_F(Autosave, UnpluggedAndPluggedInAgainItRegistersAgain) {
    ASSERT_TRUE(StartClient("--format bmp"));
    ASSERT_EQ(probe.Camsim("status 0"), 0);
    ASSERT_TRUE(WaitFor([] { return !Registered(); }, 10000));
    Sleep(1000);  // polls of both while the camera is gone: neither fights the other
    EXPECT_FALSE(Registered());
    ASSERT_EQ(probe.Camsim("status 2"), 0);
    ASSERT_TRUE(WaitFor([] { return Registered(); }, 10000));
    const std::vector<uint8_t> raw = VgaRaw(RAW_FORMAT_I420, 640, 480, 8);
    Burst({raw});
    ExpectFiles({ViewerBitmap(raw)});
}

// A camera plugged in for the first time after the viewer started: its
// DriverDesc appears late, the viewer makes the client key at a later poll,
// and the waiting auto-saver gets the next snapshot.
TEST_F(Autosave, ACameraWhoseDriverDescAppearsAfterTheViewerStartedReachesTheClient) {
    ASSERT_TRUE(probe.Stop());
    HKEY camera = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, camera::kCameraKey, 0,
                            KEY_SET_VALUE | TestRegistryView(), &camera),
              ERROR_SUCCESS);
    RegDeleteValueA(camera, camera::kDriverDesc);
    RegCloseKey(camera);
    DeleteLocalMachineKey(kClientKey);
    ASSERT_TRUE(probe.Start());
    m_client = StartProcess("\"" + m_autosave + "\" --format bmp --folder \"" + folder + "\"");
    ASSERT_NE(m_client, nullptr);
    ASSERT_TRUE(Logged("no DriverDesc"));

    ASSERT_EQ(probe.Camsim(std::string("desc ") + kDesc), 0);
    ASSERT_TRUE(WaitFor([] { return Registered(); }, 15000)) << "no client key, or no client";
    const std::vector<uint8_t> raw = VgaRaw(RAW_FORMAT_RGB24, 640, 480, 12);
    Burst({raw});
    ExpectFiles({ViewerBitmap(raw)});
    EXPECT_FALSE(probe.FrameVisible());
}

TEST_F(Autosave, OneInstanceAnswersItsOptionsAndStopHandsTheSnapshotsBackToTheViewer) {
    ASSERT_TRUE(StartClient("--format bmp"));
    HANDLE second = StartProcess("\"" + m_autosave + "\" --folder \"" + folder + "\"");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(WaitForSingleObject(second, 10000), static_cast<DWORD>(WAIT_OBJECT_0))
        << "a second instance kept running";
    DWORD code = 0;
    GetExitCodeProcess(second, &code);
    EXPECT_EQ(code, 1u);
    CloseHandle(second);

    EXPECT_EQ(RunProcess("\"" + m_autosave + "\" --version"), 0);
    EXPECT_EQ(RunProcess("\"" + m_autosave + "\" --help"), 0);
    EXPECT_EQ(RunProcess("\"" + m_autosave + "\" --format gif"), 2);

    StopClient();
    EXPECT_FALSE(Registered());
    ASSERT_TRUE(
        probe.Snap(RawFileBuilder::Rgb24(320, 240, AsymmetricPicture(320, 240, 3)).Bytes()));
    EXPECT_TRUE(probe.FrameVisible());
    EXPECT_EQ(probe.StatusPane(1), "320 x 240");
    EXPECT_TRUE(Pictures(folder).empty());
}

TEST_F(Autosave, ABurstOfFiftySnapshotsYieldsFiftyFiles) {
    ASSERT_TRUE(StartClient("--format bmp"));
    std::vector<std::vector<uint8_t>> raws;
    std::vector<std::vector<uint8_t>> expected;
    for (uint32_t i = 0; i < 50; ++i) {
        raws.push_back(
            i % 2 == 0
                ? RawFileBuilder::Rgb24(64, 48, AsymmetricPicture(64, 48, 100 + i)).Bytes()
                : RawFileBuilder::I420(64, 48, RandomBytes(64 * 48 * 3 / 2, 100 + i)).Bytes());
        expected.push_back(ViewerBitmap(raws.back()));
    }
    Burst(raws);
    ExpectFiles(expected);
}

// A Pictures folder named outside the ANSI code page (a Cyrillic one on a
// Western system) takes the pictures like any other.
TEST_F(Autosave, SavesIntoAFolderNamedInCyrillicAndCjk) {
    const std::wstring named = WideFromUtf8(probe.TempPath("Снимки 写真"));
    CreateDirectoryW(named.c_str(), nullptr);
    std::wstring commandLine =
        L"\"" + WideFromUtf8(m_autosave) + L"\" --format bmp --folder \"" + named + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process));
    CloseHandle(process.hThread);
    m_client = process.hProcess;
    ASSERT_TRUE(WaitFor([] { return Registered(); }, 15000));
    Burst({VgaRaw(RAW_FORMAT_I420, 800, 600, 31)});
    WIN32_FIND_DATAW found = {};
    HANDLE search = INVALID_HANDLE_VALUE;
    EXPECT_TRUE(WaitFor(
        [&] {
            search = FindFirstFileW((named + L"\\Snapshot *.bmp").c_str(), &found);
            return search != INVALID_HANDLE_VALUE;
        },
        15000));
    if (search != INVALID_HANDLE_VALUE) {
        FindClose(search);
    }
    EXPECT_FALSE(Logged("Invalid name"));
}

// A driver pressed again 50 ms after each of the viewer's answers, with
// pictures whose saves last longer than that: every press is saved as its
// own picture, or, while eight wait to be saved, shown by the viewer.
TEST_F(Autosave, APressingDriverLosesNoSnapshot) {
    ASSERT_TRUE(StartClient("--no-metadata"));
    constexpr int kPresses = 12;
    std::string args = "press --after 50 --timeout 60000";
    std::vector<std::vector<uint8_t>> expected;
    for (int i = 0; i < kPresses; ++i) {
        const std::string raw = probe.TempPath("press-" + std::to_string(i) + ".raw");
        const std::string png = probe.TempPath("press-" + std::to_string(i) + ".png");
        WriteFile(raw, RawFileBuilder::Rgb24(
                           2048, 1536, RandomBytes(2048 * 1536 * 3, 200 + static_cast<uint32_t>(i)))
                           .Bytes());
        ASSERT_EQ(RunProcess("\"" + m_converter + "\" convert \"" + raw + "\" \"" + png + "\""), 0);
        expected.push_back(ReadWholeFile(png));
        args += " \"" + raw + "\"";
    }
    ASSERT_EQ(probe.Camsim(args), 0);

    const bool queueWasFull =
        LogSince(m_logStart).find("snapshots wait to be saved") != std::string::npos;
    if (queueWasFull) {
        ASSERT_TRUE(WaitFor(
            [&] {
                return LogSince(m_logStart).find("the waiting snapshots are saved") !=
                       std::string::npos;
            },
            120000));
    }
    // Saved files appear in order; the last one, or the viewer's answer to
    // the last press, ends the run.
    ASSERT_TRUE(WaitFor([&] { return Pictures(folder).size() == kPresses || probe.FrameVisible(); },
                        120000));
    std::map<std::vector<uint8_t>, int> wanted;
    for (const auto& bytes : expected) {
        ++wanted[bytes];
    }
    const std::vector<std::string> names = Pictures(folder);
    for (const std::string& name : names) {
        EXPECT_EQ(wanted[ReadMovedFile(folder + "\\" + name)]--, 1)
            << name << " holds no press's picture, or one saved before";
    }
    if (names.size() < kPresses) {
        EXPECT_TRUE(queueWasFull) << names.size() << " files";
        EXPECT_TRUE(probe.FrameVisible()) << "the viewer showed the others";
        EXPECT_EQ(probe.StatusPane(1), "2048 x 1536");
    }
    const std::string log = LogSince(m_logStart);
    EXPECT_EQ(log.find("lost"), std::string::npos) << log;
    EXPECT_EQ(log.find("could not"), std::string::npos) << log;
}

// The owner's switch, as the Start menu's two shortcuts use it: on stores
// the options as the settings, writes the user's Run value (the program,
// bare) and starts the client; off removes
// it, stops the client, and keeps the machine-wide Run value from starting
// one for this user. Only the user's keys change.
TEST_F(Autosave, KeepingEverySnapshotIsSwitchedPerUserByTheOwner) {
    ForgetTheOwnersChoice();
    const std::string machineRun = MachineRunValue();
    EXPECT_EQ(RunProcess("\"" + m_autosave + "\" --autostart on --format bmp --folder \"" + folder +
                         "\""),
              0);
    // The Run value starts the program bare; the options are the settings.
    const std::string run = UserValue(kUserRun, "KelvaroAutosave");
    EXPECT_EQ(run.substr(run.size() - std::string("kelvaro-autosave.exe\"").size()),
              "kelvaro-autosave.exe\"")
        << run;
    EXPECT_EQ(UserValue("Software\\Kelvaro", "Folder"), folder);
    EXPECT_EQ(UserValue("Software\\Kelvaro", "Format"), "bmp");
    ASSERT_TRUE(WaitFor([] { return Registered(); }, 15000)) << "on started no client";
    ASSERT_TRUE(probe.Snap(RawFileBuilder::Rgb24(64, 48, AsymmetricPicture(64, 48, 5)).Bytes()));
    EXPECT_TRUE(WaitFor([&] { return Pictures(folder).size() == 1; }, 10000));

    EXPECT_EQ(RunProcess("\"" + m_autosave + "\" --autostart off"), 0);
    EXPECT_FALSE(Registered());
    EXPECT_EQ(UserValue(kUserRun, "KelvaroAutosave"), "missing");
    EXPECT_EQ(UserValue("Software\\Kelvaro", "AutosaveOff"), "1");
    EXPECT_EQ(TrayWindow(), nullptr);

    // What the machine-wide Run value starts at this user's next logon.
    HANDLE logon = StartProcess("\"" + m_autosave + "\"");
    ASSERT_NE(logon, nullptr);
    EXPECT_EQ(WaitForSingleObject(logon, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 1;
    GetExitCodeProcess(logon, &code);
    CloseHandle(logon);
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(Logged("not started: this user has turned keeping every snapshot off"));
    EXPECT_FALSE(Registered());
    EXPECT_EQ(MachineRunValue(), machineRun) << "the machine's Run key was touched";
}

// The icon's window stands while the client runs, and its menu's commands
// do what they say; --stop takes it away.
TEST_F(Autosave, TheNotificationAreaIconShowsWhileItRunsAndItsMenuWorks) {
    ForgetTheOwnersChoice();
    ASSERT_TRUE(StartClient("--format bmp"));
    ASSERT_TRUE(WaitFor([] { return TrayWindow() != nullptr; }, 5000));
    StopClient();
    EXPECT_TRUE(WaitFor([] { return TrayWindow() == nullptr; }, 5000))
        << "the icon outlived --stop";

    ASSERT_TRUE(StartClient("--format bmp"));
    ASSERT_TRUE(WaitFor([] { return TrayWindow() != nullptr; }, 5000));
    // Explorer's window of the folder is named after it.
    const std::string leaf = folder.substr(folder.find_last_of('\\') + 1);
    const auto explorerOpens = [&leaf] {
        HWND explorer = nullptr;
        const bool opened = WaitFor(
            [&] { return (explorer = FindWindowA(nullptr, leaf.c_str())) != nullptr; }, 15000);
        if (opened) {
            PostMessageW(explorer, WM_CLOSE, 0, 0);
            WaitFor([&] { return !IsWindow(explorer); }, 5000);
        }
        return opened;
    };
    // "Open the snapshot folder"
    PostMessageW(TrayWindow(), WM_COMMAND, 1, 0);
    EXPECT_TRUE(explorerOpens()) << "no window of the folder " << leaf;
    // A click on the notification of a save shows the file in its folder.
    Burst({VgaRaw(RAW_FORMAT_RGB24, 640, 480, 21)});
    ASSERT_TRUE(WaitFor([&] { return Pictures(folder).size() == 1; }, 10000));
    PostMessageW(TrayWindow(), WM_APP + 1, 1, NIN_BALLOONUSERCLICK);
    EXPECT_TRUE(explorerOpens()) << "a click on the notice opened no window of " << leaf;
    // "Stop keeping every snapshot"
    PostMessageW(TrayWindow(), WM_COMMAND, 2, 0);
    ASSERT_EQ(WaitForSingleObject(m_client, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(m_client);
    m_client = nullptr;
    EXPECT_FALSE(Registered());
    EXPECT_EQ(UserValue("Software\\Kelvaro", "AutosaveOff"), "1");
    EXPECT_TRUE(Logged("the owner stopped keeping every snapshot"));
}

// Windows ends the session while a long save runs, then the process: the
// snapshot is kept on the disk when Windows asks, and the next start saves
// it into the folder, once. (A machine that encodes the picture before the
// session's end is asked for has saved it already: once, all the same.)
TEST_F(Autosave, ASaveTheSessionsEndCutsOffIsMadeAtTheNextStart) {
    ASSERT_TRUE(StartClient("--format jpg --quality 100"));
    // Large and noisy, so that its JPEG takes seconds to encode.
    const int width = 6000;
    const int height = 4000;
    std::vector<uint8_t> rows(static_cast<size_t>(height) * RowStride(width));
    uint32_t noise = 12345;
    for (uint8_t& byte : rows) {
        noise = noise * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(noise >> 24);
    }
    const std::string raw = probe.TempPath("long-save.raw");
    WriteFile(raw, RawFileBuilder::Rgb24(width, height, rows).Bytes());
    SetLocalMachineDword(kClientKey, camera::kSnapshotStatus, 0);
    ASSERT_EQ(probe.Camsim("snap \"" + raw + "\""), 0);
    ASSERT_TRUE(WaitFor(
        [] { return GetLocalMachineDword(kClientKey, camera::kSnapshotStatus, 9) == 0; }, 20000));
    const bool heldUp = SendMessageW(TrayWindow(), WM_QUERYENDSESSION, 0, 0) == FALSE;
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(TrayWindow(), WM_ENDSESSION, TRUE, 0, SMTO_BLOCK, 200, &answer);
    TerminateProcess(m_client, 1);
    WaitForSingleObject(m_client, 10000);
    CloseHandle(m_client);
    m_client = nullptr;
    const bool cutOff = Pictures(folder).empty();
    if (heldUp) {
        EXPECT_TRUE(Logged("the session is ending while 1 snapshot(s) wait to be saved"));
    }

    ASSERT_TRUE(StartClient("--format jpg"));
    if (cutOff) {
        EXPECT_TRUE(Logged("that the end of the last session cut off"));
    }
    ASSERT_TRUE(WaitFor([&] { return Pictures(folder).size() == 1; }, 20000));
    const std::vector<uint8_t> jpeg = ReadMovedFile(folder + "\\" + Pictures(folder)[0]);
    ASSERT_GE(jpeg.size(), 2u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    EXPECT_EQ(LogSince(m_logStart).find("lost"), std::string::npos) << LogSince(m_logStart);
}

// Run by picture_dates_test.sh in a time zone of its choosing, with
// KELVARO_DATES_OUT naming a folder: a PNG and a JPEG kept there, for
// exiftool and Pillow to read from outside.
TEST_F(Autosave, KeepsAPngAndAJpegForTheDateReaders) {
    const char* out = std::getenv("KELVARO_DATES_OUT");
    if (out == nullptr) {
        GTEST_SKIP() << "run by picture_dates_test.sh";
    }
    folder = out;
    for (const char* format : {"png", "jpg"}) {
        ASSERT_TRUE(StartClient(std::string("--format ") + format));
        Burst({VgaRaw(RAW_FORMAT_RGB24, 640, 480, 12)});
        ASSERT_TRUE(WaitFor(
            [&] {
                for (const std::string& name : Pictures(folder)) {
                    if (name.substr(name.size() - 3) == format) {
                        return true;
                    }
                }
                return false;
            },
            20000))
            << format;
        StopClient();
    }
}
