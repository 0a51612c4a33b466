// The client sample of examples/ beside the real kelvaro.exe, with camsim as
// the camera driver, through each rule of the client protocol that Wine can
// make (it has one session, always at the console): it registers, takes
// each snapshot and gives the registration back; stays off while the
// auto-saver runs; takes nothing for an unchanged raw file; follows the
// camera key made anew; and names the client key as the viewer does when
// DriverDesc holds what the ANSI code page can't spell.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ViewerProbe.h"
#include "base/win32/WideText.h"
#include "include/kelvaro_client.h"
#include "monitor/CameraDriverInterface.h"
#include "monitor/Win32TestSupport.h"
#include "support/RawFileBuilder.h"

namespace {

const char kDesc[] = "ExampleCam";
// The camera's name is part of the key, so this test's registration is kept apart from that of a
// camera with another name.
const std::string kClientKey = std::string(camera::kClientKeyPrefix) + kDesc;

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

bool KeyExists(const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | TestRegistryView(), &key) !=
        ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

bool Registered() {
    return GetLocalMachineDword(kClientKey, camera::kSnapshotCustomClient, 0) ==
           KELVARO_CLIENT_REGISTERED;
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Starts a program with its standard output into a file, trying twice as
// StartProcess does, and saying why it failed.
HANDLE StartWithOutput(const std::string& commandLine, const std::string& outputPath) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    const HANDLE output = CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "CreateFileA %s: error %lu\n", outputPath.c_str(), GetLastError());
        return nullptr;
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    BOOL started = FALSE;
    for (int attempt = 1; !started && attempt <= 2; ++attempt) {
        std::string line = commandLine;
        started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                 &startup, &process);
        if (!started) {
            std::fprintf(stderr, "CreateProcessA %s: error %lu\n", commandLine.c_str(),
                         GetLastError());
            Sleep(500);
        }
    }
    CloseHandle(output);
    if (!started) {
        return nullptr;
    }
    CloseHandle(process.hThread);
    return process.hProcess;
}

// The picture files of a folder.
int FilesIn(const std::string& folder) {
    WIN32_FIND_DATAA found = {};
    const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    int count = 0;
    if (search == INVALID_HANDLE_VALUE) {
        return 0;
    }
    do {
        count += (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return count;
}

class ExampleClient : public ::testing::Test {
protected:
    void SetUp() override {
        m_sample = WindowsPathFromEnvironment("KELVARO_EXAMPLE_CLIENT");
        m_autosave = WindowsPathFromEnvironment("KELVARO_AUTOSAVE");
        probe.Camsim("signal exit");
        RunProcess("\"" + m_autosave + "\" --stop");
        ASSERT_EQ(probe.Camsim(std::string("desc ") + kDesc), 0);
        ASSERT_EQ(probe.Camsim("status 2"), 0);
        SetLocalMachineDword(kClientKey, camera::kSnapshotCustomClient, 0);
        SetLocalMachineDword(kClientKey, camera::kSnapshotStatus, 0);
        ASSERT_TRUE(probe.Start());
        ASSERT_TRUE(WaitFor([] { return KeyExists(kClientKey); }, 10000));
        folder = probe.TempPath(
            "example-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        EmptyFolder(folder);
        m_output = folder + ".out";
    }

    void TearDown() override {
        if (m_client != nullptr) {
            if (WaitForSingleObject(m_client, 0) == WAIT_TIMEOUT) {
                TerminateProcess(m_client, 1);
            }
            CloseHandle(m_client);
        }
        RunProcess("\"" + m_autosave + "\" --stop");
        SetLocalMachineDword(kClientKey, camera::kSnapshotCustomClient, 0);
        EXPECT_TRUE(probe.Stop());
    }

    void StartSample(int count) {
        m_client = StartWithOutput(
            "\"" + m_sample + "\" \"" + folder + "\" " + std::to_string(count), m_output);
        ASSERT_NE(m_client, nullptr);
    }

    bool Said(const std::string& text) const {
        return WaitFor([&] { return ReadWholeFileText(m_output).find(text) != std::string::npos; },
                       10000);
    }

    // The driver writes the raw file and presses the button; camsim waits
    // until the snapshot is taken.
    void Press(const std::vector<uint8_t>& raw) {
        const std::string path = probe.TempPath("example-press.raw");
        WriteFile(path, raw);
        ASSERT_EQ(probe.Camsim("burst --timeout 20000 \"" + path + "\""), 0);
    }

    // The sample ends by itself once it has its snapshots, registration
    // given back.
    void ExpectEnded() {
        ASSERT_EQ(WaitForSingleObject(m_client, 10000), static_cast<DWORD>(WAIT_OBJECT_0))
            << ReadWholeFileText(m_output);
        DWORD code = 1;
        GetExitCodeProcess(m_client, &code);
        EXPECT_EQ(code, 0u);
        EXPECT_EQ(GetLocalMachineDword(kClientKey, camera::kSnapshotCustomClient, 9),
                  static_cast<DWORD>(KELVARO_CLIENT_NOT_REGISTERED));
    }

    // Once registered again, the sample takes the next snapshot as its
    // first and last.
    void ExpectTheNextSnapshotTaken(const std::vector<uint8_t>& raw) {
        ASSERT_TRUE(WaitFor(Registered, 10000)) << ReadWholeFileText(m_output);
        Press(raw);
        ExpectEnded();
        EXPECT_EQ(ReadWholeFile(folder + "\\snapshot-1.raw"), raw);
    }

    static std::string ReadWholeFileText(const std::string& path) {
        const std::vector<uint8_t> bytes = ReadWholeFile(path);
        return std::string(bytes.begin(), bytes.end());
    }

    ViewerProbe probe;
    std::string folder;
    std::string m_sample;
    std::string m_autosave;
    std::string m_output;
    HANDLE m_client = nullptr;
};

}  // namespace

TEST_F(ExampleClient, TakesEachSnapshotAndGivesTheRegistrationBack) {
    StartSample(2);
    ASSERT_TRUE(WaitFor(Registered, 10000));
    const std::vector<std::vector<uint8_t>> raws = {
        VgaRaw(RAW_FORMAT_I420, 800, 600, 51),
        RawFileBuilder::Rgb24(320, 240, AsymmetricPicture(320, 240, 52)).Bytes()};
    std::string burst = "burst --timeout 20000";
    for (size_t i = 0; i < raws.size(); ++i) {
        const std::string path = probe.TempPath("example-" + std::to_string(i) + ".raw");
        WriteFile(path, raws[i]);
        burst += " \"" + path + "\"";
    }
    ASSERT_EQ(probe.Camsim(burst), 0);
    ExpectEnded();
    EXPECT_EQ(ReadWholeFile(folder + "\\snapshot-1.raw"), raws[0]);
    EXPECT_EQ(ReadWholeFile(folder + "\\snapshot-2.raw"), raws[1]);
    EXPECT_FALSE(probe.FrameVisible()) << "the client took the snapshots, not the viewer";
}

// One registration at a time: while the auto-saver keeps every snapshot the
// sample stays off and says why; once it ends, the sample registers.
TEST_F(ExampleClient, StaysOffWhileTheAutosaverRunsAndRegistersOnceItEnds) {
    const std::string kept = folder + "\\kept";
    EmptyFolder(kept);
    const HANDLE autosave = StartProcess("\"" + m_autosave + "\" --folder \"" + kept + "\"");
    ASSERT_NE(autosave, nullptr);
    ASSERT_TRUE(WaitFor(Registered, 15000));
    StartSample(1);
    EXPECT_TRUE(Said("kelvaro-autosave keeps every snapshot"));
    Press(VgaRaw(RAW_FORMAT_RGB24, 640, 480, 53));
    EXPECT_TRUE(WaitFor([&] { return FilesIn(kept) == 1; }, 15000));
    EXPECT_FALSE(Exists(folder + "\\snapshot-1.raw")) << "the sample fought the auto-saver";

    ASSERT_EQ(RunProcess("\"" + m_autosave + "\" --stop"), 0);
    EXPECT_EQ(WaitForSingleObject(autosave, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(autosave);
    ExpectTheNextSnapshotTaken(VgaRaw(RAW_FORMAT_I420, 1024, 768, 54));
}

// Any user may write the client's SnapshotStatus: a 1 for the raw file the
// sample took last is answered 0, and nothing is taken.
TEST_F(ExampleClient, AnUnchangedRawFileIsNoNewSnapshot) {
    StartSample(2);
    ASSERT_TRUE(WaitFor(Registered, 10000));
    const std::vector<uint8_t> first = VgaRaw(RAW_FORMAT_RGB24, 640, 480, 55);
    Press(first);
    ASSERT_TRUE(WaitFor([&] { return Exists(folder + "\\snapshot-1.raw"); }, 10000));
    SetLocalMachineDword(kClientKey, camera::kSnapshotStatus, KELVARO_CLIENT_SNAPSHOT_READY);
    EXPECT_TRUE(Said("the raw file is unchanged"));
    EXPECT_TRUE(WaitFor(
        [] {
            return GetLocalMachineDword(kClientKey, camera::kSnapshotStatus, 9) ==
                   KELVARO_CLIENT_SNAPSHOT_TAKEN;
        },
        10000))
        << "the sample left the 1 standing";
    EXPECT_FALSE(Exists(folder + "\\snapshot-2.raw"));

    const std::vector<uint8_t> second = VgaRaw(RAW_FORMAT_I420, 640, 480, 56);
    Press(second);
    ExpectEnded();
    EXPECT_EQ(ReadWholeFile(folder + "\\snapshot-1.raw"), first);
    EXPECT_EQ(ReadWholeFile(folder + "\\snapshot-2.raw"), second);
}

// A driver update deletes the camera key and makes it again: the sample
// opens it anew and registers again.
TEST_F(ExampleClient, FollowsTheCameraKeyMadeAnew) {
    StartSample(1);
    ASSERT_TRUE(WaitFor(Registered, 10000));
    DeleteLocalMachineKey(camera::kCameraKey);
    ASSERT_FALSE(KeyExists(camera::kCameraKey));
    EXPECT_TRUE(Said("waiting for the camera driver's key"));
    EXPECT_TRUE(WaitFor([] { return !Registered(); }, 10000)) << "the viewer kept it registered";

    ASSERT_EQ(probe.Camsim(std::string("desc ") + kDesc), 0);
    ASSERT_EQ(probe.Camsim("status 2"), 0);
    ExpectTheNextSnapshotTaken(VgaRaw(RAW_FORMAT_RGB24, 640, 480, 57));
}

// A DriverDesc that the ANSI code page can't spell, as a driver writes it
// with the W call: the viewer reads it with the A call, as the protocol
// says, and makes the key of that name; a W client that names the key by
// the text it read opens none, and one that turns the text through the
// ANSI code page first opens the viewer's. The sample, an A client,
// registers there.
TEST_F(ExampleClient, ANonAsciiDriverDescNamesTheKeyTheACallReads) {
    if (GetACP() == CP_UTF8) {
        GTEST_SKIP() << "the ANSI code page is UTF-8: both calls name one key";
    }
    const std::wstring wide = L"Kamera \u0416";  // Cyrillic Zhe: no ANSI character in Western pages
    {
        HKEY cameraKey = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, camera::kCameraKey, 0,
                                KEY_SET_VALUE | TestRegistryView(), &cameraKey),
                  ERROR_SUCCESS);
        RegSetValueExW(cameraKey, L"DriverDesc", 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(wide.c_str()),
                       static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(cameraKey);
    }
    ASSERT_TRUE(probe.Stop());  // the viewer reads DriverDesc at its start
    ASSERT_TRUE(probe.Start());

    char ansi[KELVARO_CLIENT_KEY_NAME_BYTES] = {};
    DWORD size = sizeof ansi - 1;
    HKEY cameraKey = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, camera::kCameraKey, 0,
                            KEY_QUERY_VALUE | TestRegistryView(), &cameraKey),
              ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(cameraKey, "DriverDesc", nullptr, nullptr,
                               reinterpret_cast<BYTE*>(ansi), &size),
              ERROR_SUCCESS);
    RegCloseKey(cameraKey);
    const std::string byA = std::string(KELVARO_CLIENT_KEY_PREFIX) + ansi;
    EXPECT_TRUE(WaitFor([&] { return KeyExists(byA); }, 10000)) << "the viewer made no key " << byA;

    HKEY byW = nullptr;
    const std::wstring wideKey = WideFromUtf8(KELVARO_CLIENT_KEY_PREFIX) + wide;
    EXPECT_EQ(
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, wideKey.c_str(), 0, KEY_READ | TestRegistryView(), &byW),
        ERROR_FILE_NOT_FOUND)
        << "the W name found a key";
    if (byW != nullptr) {
        RegCloseKey(byW);
    }
    char throughAnsi[KELVARO_CLIENT_KEY_NAME_BYTES] = {};
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, throughAnsi, sizeof throughAnsi, nullptr,
                        nullptr);
    EXPECT_STREQ(throughAnsi, ansi) << "the ANSI code page's spelling is the A call's";

    StartSample(1);
    EXPECT_TRUE(WaitFor(
        [&] {
            return GetLocalMachineDword(byA, camera::kSnapshotCustomClient, 0) ==
                   KELVARO_CLIENT_REGISTERED;
        },
        10000))
        << ReadWholeFileText(m_output);
    SetLocalMachineDword(byA, camera::kSnapshotCustomClient, 0);
    DeleteLocalMachineKey(byA);
}
