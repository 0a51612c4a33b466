// Hand-off latency of kelvaro-autosave.exe beside kelvaro.exe: presses the
// simulated snapshot button N times (default 30) and measures two spans per
// press: the driver's status write to the viewer's write of the client's
// SnapshotStatus 1, and that to the picture file complete under its final
// name. The client answers 0 as soon as it has read the raw file, so the 1
// is seen through a change notification of the client key, not by polling.
//   autosave_latency.exe [PRESSES] [png|bmp]
//   (KELVARO_EXE, KELVARO_CAMSIM and KELVARO_AUTOSAVE set)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/win32/Handles.h"
#include "e2e/ViewerProbe.h"
#include "monitor/CameraDriverInterface.h"
#include "monitor/Win32TestSupport.h"
#include "support/RawFileBuilder.h"

namespace {

const char kDesc[] = "LatencyCam";
const std::string kClientKey = std::string(camera::kClientKeyPrefix) + kDesc;

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
}

int CountPictures(const std::string& folder) {
    int count = 0;
    WIN32_FIND_DATAA found = {};
    const HANDLE search = FindFirstFileA((folder + "\\Snapshot *").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return 0;
    }
    do {
        const std::string name = found.cFileName;
        count += name.find(".kelvaro-partial") == std::string::npos ? 1 : 0;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return count;
}

// Waits, polling every millisecond, for `done`; false after 5 s.
template <typename F>
bool Poll(F done) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > 5000) {
            return false;
        }
        Sleep(1);
    }
    return true;
}

void Report(const char* what, std::vector<double> spans) {
    std::sort(spans.begin(), spans.end());
    std::printf("%-40s median %7.1f ms, worst %7.1f ms, best %7.1f ms\n", what,
                spans[spans.size() / 2], spans.back(), spans.front());
}

}  // namespace

int main(int argc, char** argv) {
    const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const std::string format = argc > 2 ? argv[2] : "png";
    const std::vector<uint8_t> raw =
        RawFileBuilder::I420(640, 480, RandomBytes(460800, 1)).Output(1280, 960).Bytes();
    ViewerProbe probe;
    probe.Camsim("signal exit");
    probe.Camsim(std::string("desc ") + kDesc);
    probe.Camsim("status 2");
    if (!probe.Start()) {
        std::fprintf(stderr, "autosave_latency: kelvaro.exe did not start\n");
        return 1;
    }
    const std::string autosave = WindowsPathFromEnvironment("KELVARO_AUTOSAVE");
    const std::string folder = probe.TempPath("autosave-latency");
    CreateDirectoryA(folder.c_str(), nullptr);
    const HANDLE client =
        StartProcess("\"" + autosave + "\" --folder \"" + folder + "\" --format " + format);
    if (client == nullptr ||
        !Poll([] { return GetLocalMachineDword(kClientKey, camera::kSnapshotCustomClient, 0); })) {
        std::fprintf(stderr, "autosave_latency: the client did not register\n");
        return 1;
    }
    UniqueHkey key;
    const UniqueKernelHandle changed(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kClientKey.c_str(), 0, KEY_NOTIFY | KEY_QUERY_VALUE,
                      &key.Put()) != ERROR_SUCCESS ||
        !changed) {
        std::fprintf(stderr, "autosave_latency: cannot watch the client key\n");
        return 1;
    }
    std::vector<double> handOff;
    std::vector<double> save;
    for (int i = 0; i < presses; ++i) {
        const int before = CountPictures(folder);
        if (!ViewerProbe::WriteRawFile(raw) ||
            RegNotifyChangeKeyValue(key.Get(), FALSE, REG_NOTIFY_CHANGE_LAST_SET, changed.Get(),
                                    TRUE) != ERROR_SUCCESS) {
            return 1;
        }
        const LARGE_INTEGER written = Now();
        ViewerProbe::WriteStatus(camera::kStatusNewSnapshot);
        // The first change after the press is the viewer's hand-off.
        if (WaitForSingleObject(changed.Get(), 5000) != WAIT_OBJECT_0) {
            std::fprintf(stderr, "autosave_latency: press %d was not handed over\n", i + 1);
            return 1;
        }
        const LARGE_INTEGER handed = Now();
        if (!Poll([&] { return CountPictures(folder) > before; })) {
            std::fprintf(stderr, "autosave_latency: press %d was not saved\n", i + 1);
            return 1;
        }
        const LARGE_INTEGER saved = Now();
        handOff.push_back(Milliseconds(written, handed));
        save.push_back(Milliseconds(handed, saved));
        // The next press starts at an unrelated point of the polling period.
        Sleep(37 + (i * 53) % 300);
    }
    RunProcess("\"" + autosave + "\" --stop");
    WaitForSingleObject(client, 10000);
    CloseHandle(client);
    probe.Stop();
    std::printf("%d presses, 1280 x 960 %s files:\n", presses, format.c_str());
    Report("driver's status 3 -> client's status 1", handOff);
    Report("client's status 1 -> file complete", save);
    return 0;
}
