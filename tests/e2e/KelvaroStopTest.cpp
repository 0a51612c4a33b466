// kelvaro-stop, the installer's, ends only Kelvaro's own programs: those
// started from its folder. A stranger that merely shares a name neither
// holds it up nor is ended.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "monitor/Win32TestSupport.h"

TEST(KelvaroStop, ReturnsAtOnceAndLeavesAStrangerNamedKelvaroRunning) {
    const std::string camsim = WindowsPathFromEnvironment("KELVARO_CAMSIM");
    const std::string stop = WindowsPathFromEnvironment("KELVARO_STOP");
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "stranger-" + std::to_string(GetTickCount());
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string stranger = folder + "\\kelvaro.exe";
    ASSERT_TRUE(CopyFileA(camsim.c_str(), stranger.c_str(), FALSE));
    // Waits for a status the camera never reports: it runs until ended.
    const HANDLE process = StartProcess("\"" + stranger + "\" wait-status 77 --timeout 60000");
    ASSERT_NE(process, nullptr);
    Sleep(500);

    const DWORD started = GetTickCount();
    EXPECT_EQ(RunProcess("\"" + stop + "\""), 0);
    EXPECT_LT(GetTickCount() - started, 10000u) << "held up by the stranger (it waits 20 s)";
    EXPECT_EQ(WaitForSingleObject(process, 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the stranger was ended";

    TerminateProcess(process, 0);
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
    DeleteFileA(stranger.c_str());
    RemoveDirectoryA(folder.c_str());
}

// kelvaro-start, the installer's other helper, starts only programs of its
// own folder: a path is refused, and nothing is started.
TEST(KelvaroStart, RefusesAProgramOutsideItsFolder) {
    const std::string start = WindowsPathFromEnvironment("KELVARO_START");
    EXPECT_EQ(RunProcess("\"" + start + "\" ..\\camsim.exe"), 1);
    EXPECT_EQ(RunProcess("\"" + start + "\" C:\\windows\\notepad.exe"), 1);
    EXPECT_EQ(RunProcess("\"" + start + "\""), 2) << "no program named is a usage error";
}
