/*
 * Drives the real auto-saver as a separate process and judges it from outside, through the
 * registry, the files it saves and its log. The fixture's set-up stops leftover processes, clears
 * the registration values and notes the log's length before a test starts its client. A test then
 * has camsim press the button through Burst, and ExpectFiles compares the saved files byte for
 * byte with ViewerBitmap's output. Everything observed comes from another process, so the
 * fixture's checks poll with a time limit. Stored settings outlive a process, so tear-down stops
 * the client first and then deletes them.
 */
#pragma once

// kelvaro-autosave.exe beside the real kelvaro.exe, with camsim as the
// camera driver: the fixture and helpers its end-to-end tests share.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "AutosaveNames.h"
#include "ViewerProbe.h"
#include "base/win32/WideText.h"
#include "image/SnapshotImage.h"
#include "monitor/CameraDriverInterface.h"
#include "monitor/Win32TestSupport.h"
#include "support/MemoryFile.h"
#include "support/RawFileBuilder.h"

// After windows.h, which the headers above bring.
#include <shellapi.h>

inline const char kDesc[] = "AutosaveCam";
// SetUp gives camsim the same kDesc, so the key the fixture clears and polls is the one for the
// simulated camera.
inline const std::string kClientKey = std::string(camera::kClientKeyPrefix) + kDesc;

// What the viewer's Save As, and kelvaro-raw convert, write for a raw file.
inline std::vector<uint8_t> ViewerBitmap(const std::vector<uint8_t>& raw) {
    CSnapshotImage image({640, 480});
    CMemoryFile in(raw);
    // EXPECT, not ASSERT: gtest's fatal assertions return without a value, which a function
    // returning a vector can't do.
    EXPECT_EQ(image.LoadRaw(in), IMG_OK);
    CMemoryFile out;
    image.SaveBitmap(out);
    return out.Bytes();
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// The picture files in a folder whose names start with `prefix` (not the
// ones still being written).
inline std::vector<std::string> Pictures(const std::string& folder,
                                         const std::string& prefix = "Snapshot ") {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found = {};
    const HANDLE search = FindFirstFileA((folder + "\\" + prefix + "*").c_str(), &found);
    // No match, or no such folder, gives an empty list, so callers can poll before the first
    // picture exists.
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        const std::string name = found.cFileName;
        if (name.find(".kelvaro-partial") == std::string::npos) {
            names.push_back(name);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // FindNextFile promises no order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// A value of the user's own keys, as text, or "missing".
inline std::string UserValue(const char* key, const char* name) {
    char text[2048] = {};
    DWORD size = sizeof text;
    DWORD type = 0;
    // A number comes back in decimal, so REG_DWORD 90 and the text "90" both read as "90": this
    // can't tell the kinds apart. A value of another kind, or one too long for the buffer, reads
    // as "missing".
    if (RegGetValueA(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ | RRF_RT_REG_DWORD, &type, text,
                     &size) != ERROR_SUCCESS) {
        return "missing";
    }
    return type == REG_DWORD ? std::to_string(*reinterpret_cast<const DWORD*>(text))
                             : std::string(text);
}

inline std::string MachineRunValue() {
    char text[2048] = {};
    DWORD size = sizeof text;
    return RegGetValueA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                        "KelvaroAutosave", RRF_RT_REG_SZ, nullptr, text, &size) == ERROR_SUCCESS
               ? text
               : "missing";
}

inline void DeleteUserValue(const char* key, const char* name) {
    HKEY opened = nullptr;
    // A key or value that isn't there is passed over silently, so this can run on a profile with
    // nothing stored.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_SET_VALUE, &opened) == ERROR_SUCCESS) {
        RegDeleteValueA(opened, name);
        RegCloseKey(opened);
    }
}

// A setting written as any program of the user may write it: any kind, any
// bytes.
inline bool SetUserSetting(const char* name, DWORD type, const void* bytes, DWORD size) {
    HKEY settings = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Kelvaro", 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &settings, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const LONG written =
        RegSetValueExA(settings, name, 0, type, static_cast<const BYTE*>(bytes), size);
    RegCloseKey(settings);
    return written == ERROR_SUCCESS;
}

inline bool SetUserSetting(const char* name, const std::string& text) {
    // The size of a REG_SZ counts its terminator: "90" is stored as 3 bytes.
    return SetUserSetting(name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

inline bool SetUserSetting(const char* name, DWORD number) {
    return SetUserSetting(name, REG_DWORD, &number, sizeof number);
}

// The user's Run value, opt-out and settings, as before any choice.
inline void ForgetTheOwnersChoice() {
    DeleteUserValue("Software\\Microsoft\\Windows\\CurrentVersion\\Run", "KelvaroAutosave");
    // A setting left out of this list would survive into the next test, so a new setting that
    // tests store belongs here too.
    for (const char* name : {"AutosaveOff", "Folder", "Format", "JpegQuality", "NamePattern",
                             "NotifyFailuresOnly", "AlsoShow", "CopyToClipboard"}) {
        DeleteUserValue("Software\\Kelvaro", name);
    }
}

// The same key ForgetTheOwnersChoice clears; the two must stay equal.
inline constexpr char kUserRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

inline HWND TrayWindow() {
    return FindWindowA(kTrayWindowClass, nullptr);
}

inline std::string LogPath() {
    return KelvaroLogPath("autosave.log");
}

inline std::string LogSince(size_t offset) {
    return FileTextSince(LogPath(), offset);
}

class Autosave : public ::testing::Test {
protected:
    void SetUp() override {
        m_autosave = WindowsPathFromEnvironment("KELVARO_AUTOSAVE");
        m_converter = WindowsPathFromEnvironment("KELVARO_RAW");
        probe.Camsim("signal exit");
        // The result is ignored, since usually no auto-saver is left to stop.
        RunProcess("\"" + m_autosave + "\" --stop");
        ASSERT_EQ(probe.Camsim(std::string("desc ") + kDesc), 0);
        ASSERT_EQ(probe.Camsim("status 2"), 0);  // the camera is plugged in
        // StartClient takes a 1 here as the sign that the client is up; one left from an earlier
        // run would end its wait at once.
        SetLocalMachineDword(kClientKey, camera::kSnapshotCustomClient, 0);
        SetLocalMachineDword(kClientKey, camera::kSnapshotStatus, 0);
        DeleteFileA(camera::kRawSnapshotPath);
        folder = probe.TempPath(
            "autosave-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        EmptyFolder(folder);
        // Taken after the --stop above, so the lines of an earlier auto-saver stay out of what
        // Logged searches.
        m_logStart = ReadWholeFile(LogPath()).size();
        ASSERT_TRUE(probe.Start());
    }

    void TearDown() override {
        StopClient();
        ForgetTheOwnersChoice();
        EXPECT_TRUE(probe.Stop());
    }

    bool StartClient(const std::string& options) {
        m_client = StartProcess("\"" + m_autosave + "\" --folder \"" + folder + "\" " + options);
        // On a timeout m_client stays set, so TearDown still stops the process.
        return m_client != nullptr && WaitFor([] { return Registered(); }, 15000);
    }

    void StopClient() {
        // Makes a second call harmless: a test may stop the client itself, and TearDown calls this
        // again.
        if (m_client == nullptr) {
            return;
        }
        EXPECT_EQ(RunProcess("\"" + m_autosave + "\" --stop"), 0);
        // The --stop process ending is not enough; the client's own end is awaited, so a test can
        // start another at once.
        EXPECT_EQ(WaitForSingleObject(m_client, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
        CloseHandle(m_client);
        m_client = nullptr;
    }

    static bool Registered() {
        return GetLocalMachineDword(kClientKey, camera::kSnapshotCustomClient, 0) == 1;
    }

    // Writes the raw files and has camsim press the button for each as soon
    // as the one before is taken.
    void Burst(const std::vector<std::vector<uint8_t>>& raws) {
        std::string args = "burst --timeout 20000";
        for (size_t i = 0; i < raws.size(); ++i) {
            const std::string path = probe.TempPath("burst-" + std::to_string(i) + ".raw");
            // Names repeat from one Burst to the next; "wb" replaces the earlier content.
            WriteFile(path, raws[i]);
            args += " \"" + path + "\"";
        }
        ASSERT_EQ(probe.Camsim(args), 0);
    }

    // Each expected file stands in the folder exactly once, whatever its name.
    void ExpectFiles(const std::vector<std::vector<uint8_t>>& expected) {
        // Waits for at least the expected number, so that a surplus file reaches the checks below
        // instead of timing out here.
        ASSERT_TRUE(WaitFor([&] { return Pictures(folder).size() >= expected.size(); }, 20000))
            << Pictures(folder).size() << " of " << expected.size() << " files";
        std::map<std::vector<uint8_t>, int> wanted;
        for (const auto& bytes : expected) {
            // Counts copies, so equal pictures each need their own file. With A, A and B expected,
            // the counts are A 2 and B 1; files A, B and B use up B at the first, and the second B
            // fails.
            ++wanted[bytes];
        }
        const std::vector<std::string> names = Pictures(folder);
        EXPECT_EQ(names.size(), expected.size());
        for (const std::string& name : names) {
            const auto it = wanted.find(ReadMovedFile(folder + "\\" + name));
            if (it == wanted.end() || it->second == 0) {
                ADD_FAILURE() << name << " holds no expected picture";
            } else {
                --it->second;
            }
        }
    }

    bool Logged(const std::string& text) const {
        // Finds text from any start since m_logStart; a test that restarts the client moves
        // m_logStart to tell the runs apart. Text that never comes costs the full 10 seconds.
        return WaitFor([&] { return LogSince(m_logStart).find(text) != std::string::npos; }, 10000);
    }

    ViewerProbe probe;
    std::string folder;
    std::string m_autosave;
    std::string m_converter;
    // Null means StopClient has nothing to stop. Tests that start the program without
    // StartClient's options put their handle here, which hands it to StopClient to close.
    HANDLE m_client = nullptr;
    size_t m_logStart = 0;
};
