// Snapshot-to-screen latency of kelvaro.exe: presses the simulated snapshot
// button N times (default 50) and measures, for each press, the time from
// the driver's status write to the new picture's size in the status bar.
// The pictures alternate between two sizes so that every press changes it.
//   snapshot_latency.exe [PRESSES]    (KELVARO_EXE and KELVARO_CAMSIM set)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/ViewerProbe.h"
#include "monitor/CameraDriverInterface.h"
#include "support/RawFileBuilder.h"

namespace {

// The counter's ticks are divided by its ticks per second: 25,000 ticks at 10 MHz are 2.5 ms.
double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

// Closes the file even after a short write, and counts a failed close as failure, because buffered
// bytes may reach the file only then.
bool WriteRaw(const std::vector<uint8_t>& raw) {
    FILE* file = std::fopen(camera::kRawSnapshotPath, "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(raw.data(), 1, raw.size(), file) == raw.size();
    return std::fclose(file) == 0 && written;
}

// Opens the camera key, creating it if it is missing, and writes the status as a DWORD.
bool SetStatus(DWORD status) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, camera::kCameraKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const bool set =
        RegSetValueExA(key, camera::kSnapShotStatus, 0, REG_DWORD,
                       reinterpret_cast<const BYTE*>(&status), sizeof status) == ERROR_SUCCESS;
    RegCloseKey(key);
    return set;
}

// A key that can't be opened matches no status, while a value that can't be read compares as 0.
bool StatusIs(DWORD wanted) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, camera::kCameraKey, 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS) {
        return false;
    }
    DWORD value = 0;
    DWORD size = sizeof value;
    RegQueryValueExA(key, camera::kSnapShotStatus, nullptr, nullptr,
                     reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return value == wanted;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is no number gives 0 and is raised to 1, so the sorted lists below have a middle
    // element to print.
    const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    // Each raw picture is 640 * 480 * 3 / 2 = 460,800 bytes. The text beside it must match the
    // status bar pane exactly, as it is compared as a string.
    const struct {
        std::vector<uint8_t> raw;
        const char* size;
    } pictures[] = {
        {RawFileBuilder::I420(640, 480, RandomBytes(460800, 1)).Output(1024, 768).Bytes(),
         "1024 x 768"},
        {RawFileBuilder::I420(640, 480, RandomBytes(460800, 2)).Output(1280, 960).Bytes(),
         "1280 x 960"},
    };
    ViewerProbe probe;
    if (!probe.Start()) {
        std::fprintf(stderr, "snapshot_latency: kelvaro.exe did not start\n");
        return 1;
    }
    std::vector<double> latencies;
    std::vector<double> answers;
    for (int i = 0; i < presses; ++i) {
        const auto& picture = pictures[i % 2];
        // The file is complete before the clock starts and before the status announces it, so the
        // viewer finds the new picture and writing it isn't measured.
        if (!WriteRaw(picture.raw)) {
            std::fprintf(stderr, "snapshot_latency: cannot write %s\n", camera::kRawSnapshotPath);
            return 1;
        }
        LARGE_INTEGER start;
        QueryPerformanceCounter(&start);
        SetStatus(camera::kStatusNewSnapshot);
        // The answer 2 first, polled tightly; then the picture on screen.
        const DWORD waited = GetTickCount();
        // Spins without sleeping, as a sleep would blur the short time being measured. The
        // unsigned subtraction keeps the 5 s limit right even when the tick count wraps.
        while (!StatusIs(camera::kStatusHandedOn) && GetTickCount() - waited < 5000) {
        }
        LARGE_INTEGER answered;
        QueryPerformanceCounter(&answered);
        answers.push_back(Milliseconds(start, answered));
        if (!Eventually([&] { return probe.StatusPane(1) == picture.size; }, 5000)) {
            std::fprintf(stderr, "snapshot_latency: press %d was not shown\n", i + 1);
            return 1;
        }
        LARGE_INTEGER shown;
        QueryPerformanceCounter(&shown);
        // Counts from the same start as the answer, so this span includes the time to the answer.
        latencies.push_back(Milliseconds(start, shown));
        // The next press starts at an unrelated point of the polling period.
        Sleep(37 + (i * 53) % 300);
    }
    probe.Stop();
    // Sorting puts the best time first and the worst last; the middle one is index 25 of 50, the
    // upper of the two middle values.
    std::sort(answers.begin(), answers.end());
    std::printf("status write -> answer 2: median %.1f ms, worst %.1f ms, best %.1f ms\n",
                answers[answers.size() / 2], answers.back(), answers.front());
    std::sort(latencies.begin(), latencies.end());
    std::printf(
        "status write -> size in the status bar, %d presses: median %.1f ms, worst %.1f ms, best "
        "%.1f ms\n",
        presses, latencies[latencies.size() / 2], latencies.back(), latencies.front());
    return 0;
}
