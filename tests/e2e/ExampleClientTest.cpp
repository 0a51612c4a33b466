// The minimal client of examples/ beside the real kelvaro.exe, with camsim as
// the camera driver: it registers, gets each snapshot, copies the raw file
// and gives the registration back, as the README tells client developers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ViewerProbe.h"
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

bool ClientKeyExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kClientKey.c_str(), 0, KEY_READ | TestRegistryView(),
                      &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

}  // namespace

TEST(ExampleClient, TakesEachSnapshotAndGivesTheRegistrationBack) {
    ViewerProbe probe;
    probe.Camsim("signal exit");
    ASSERT_EQ(probe.Camsim(std::string("desc ") + kDesc), 0);
    ASSERT_EQ(probe.Camsim("status 2"), 0);
    // Cleared first, or a 1 from an earlier run would end the wait for the registration before the
    // client has made it.
    SetLocalMachineDword(kClientKey, camera::kSnapshotCustomClient, 0);
    SetLocalMachineDword(kClientKey, camera::kSnapshotStatus, 0);
    ASSERT_TRUE(probe.Start());
    ASSERT_TRUE(WaitFor(ClientKeyExists, 10000));

    const std::string folder = probe.TempPath("example-client");
    CreateDirectoryA(folder.c_str(), nullptr);
    // The raws are the same on each run, so files left by an earlier one would pass the comparison
    // below without the client copying anything.
    for (const char* name : {"\\snapshot-1.raw", "\\snapshot-2.raw"}) {
        DeleteFileA((folder + name).c_str());
    }
    // The 2 matches the number of raws below. Nothing tells the client to stop, so it has to end
    // by itself.
    const HANDLE client = StartProcess("\"" + WindowsPathFromEnvironment("KELVARO_EXAMPLE_CLIENT") +
                                       "\" \"" + folder + "\" 2");
    ASSERT_NE(client, nullptr);
    // The burst must not start before this, or the viewer could take the first snapshot.
    ASSERT_TRUE(WaitFor(
        [] { return GetLocalMachineDword(kClientKey, camera::kSnapshotCustomClient, 0) == 1; },
        10000));

    // Different in format and size, so swapped or repeated copies can't pass.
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

    // Waits for the exit before reading the copies, so they are complete.
    EXPECT_EQ(WaitForSingleObject(client, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    // Starts at 1 so that a failed query can't pass as success.
    DWORD code = 1;
    GetExitCodeProcess(client, &code);
    CloseHandle(client);
    EXPECT_EQ(code, 0u);
    // The client's files count from 1 and raws from 0, so snapshot-1.raw must equal raws[0].
    EXPECT_EQ(ReadWholeFile(folder + "\\snapshot-1.raw"), raws[0]);
    EXPECT_EQ(ReadWholeFile(folder + "\\snapshot-2.raw"), raws[1]);
    // The 9 keeps a value that can't be read from passing as the expected 0.
    EXPECT_EQ(GetLocalMachineDword(kClientKey, camera::kSnapshotCustomClient, 9), 0u);
    EXPECT_FALSE(probe.FrameVisible()) << "the client took the snapshots, not the viewer";
    EXPECT_TRUE(probe.Stop());
}
