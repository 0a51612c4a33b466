// Every shipped executable carries the manifest and the version resource it
// is built with: read back from the files themselves, of both builds, the
// way Windows reads them. KELVARO_EXECUTABLES lists the files, separated by
// ';'; the viewer (kelvaro.exe) is the one with windows.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "version.h"

namespace {

std::vector<std::string> Executables() {
    std::vector<std::string> files;
    const char* list = std::getenv("KELVARO_EXECUTABLES");
    std::stringstream stream(list != nullptr ? list : "");
    std::string file;
    while (std::getline(stream, file, ';')) {
        if (!file.empty()) {
            files.push_back(file);
        }
    }
    return files;
}

bool IsViewer(const std::string& path) {
    const std::string name = path.substr(path.find_last_of("\\/") + 1);
    return name == "kelvaro.exe";
}

// The executable mapped as data, as Explorer reads another program's
// resources (either architecture).
class ResourceFile {
public:
    explicit ResourceFile(const std::string& path)
        : m_module(LoadLibraryExA(path.c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~ResourceFile() {
        if (m_module != nullptr) {
            FreeLibrary(m_module);
        }
    }
    ResourceFile(const ResourceFile&) = delete;
    ResourceFile& operator=(const ResourceFile&) = delete;

    bool Loaded() const { return m_module != nullptr; }

    // The manifest Windows reads when it starts the program, or "".
    std::string Manifest() const {
        HRSRC found = FindResourceA(m_module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
        if (found == nullptr) {
            return {};
        }
        const HGLOBAL loaded = LoadResource(m_module, found);
        const char* bytes = static_cast<const char*>(LockResource(loaded));
        return bytes != nullptr ? std::string(bytes, SizeofResource(m_module, found)) : "";
    }

    // True when the program carries an icon for Explorer and its windows.
    bool HasIcon() const {
        bool found = false;
        EnumResourceNamesA(m_module, MAKEINTRESOURCEA(14), &NoteFirst,
                           reinterpret_cast<LONG_PTR>(&found));
        return found;
    }

private:
    // Called for each RT_GROUP_ICON; the first is enough.
    static BOOL CALLBACK NoteFirst(HMODULE, LPCSTR, LPSTR, LONG_PTR found) {
        *reinterpret_cast<bool*>(found) = true;
        return FALSE;
    }

    HMODULE m_module;
};

std::string FileVersionText(const std::string& path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    std::vector<char> info(size);
    if (size == 0 || !GetFileVersionInfoA(path.c_str(), 0, size, info.data())) {
        return {};
    }
    char* text = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(info.data(), "\\StringFileInfo\\040904b0\\FileVersion",
                        reinterpret_cast<void**>(&text), &length)) {
        return {};
    }
    return text;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST(ProgramResources, EveryExecutableDeclaresWhatWindowsMustKnow) {
    const std::vector<std::string> files = Executables();
    ASSERT_FALSE(files.empty()) << "KELVARO_EXECUTABLES names no file";
    const char* supportedOs[] = {
        "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10 and 11
    };
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const ResourceFile resources(file);
        ASSERT_TRUE(resources.Loaded()) << "error " << GetLastError();
        const std::string manifest = resources.Manifest();
        ASSERT_FALSE(manifest.empty()) << "no manifest (resource 1 of type 24)";
        EXPECT_TRUE(Has(manifest, "<requestedExecutionLevel level=\"asInvoker\""));
        for (const char* id : supportedOs) {
            EXPECT_TRUE(Has(manifest, std::string("<supportedOS Id=\"") + id + "\"/>")) << id;
        }
        const bool autosave = Has(file, "kelvaro-autosave.exe");
        const bool show = Has(file, "kelvaro-show.exe");
        EXPECT_TRUE(Has(manifest, ">true</dpiAware>"));
        EXPECT_TRUE(Has(manifest, autosave || show ? ">PerMonitorV2, system</dpiAwareness>"
                                                   : ">system</dpiAwareness>"))
            << "per monitor for the programs that rescale their windows, system for the rest";
        EXPECT_EQ(Has(manifest, "name=\"Microsoft.Windows.Common-Controls\"") &&
                      Has(manifest, "version=\"6.0.0.0\""),
                  IsViewer(file) || autosave)
            << "common controls 6 in the programs with windows (the viewer, and the "
               "auto-saver's settings), only";
        EXPECT_EQ(FileVersionText(file), KELVARO_VERSION_TEXT);
        // Every program, as Explorer, the Start menu and Add/Remove show it.
        EXPECT_TRUE(resources.HasIcon()) << "an icon in every program";
    }
}
