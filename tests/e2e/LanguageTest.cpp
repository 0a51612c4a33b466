// Kelvaro in the user's language, read as the user sees it: the viewer's
// status bar, a message box of kelvaro-show, the settings window and the
// notification-area icon's menu. Run by in_languages_test.sh once a language,
// each in a Wine prefix of its own whose user language KELVARO_LANGUAGE
// names; the Japanese run keeps an English code page, where a text that
// went through an ANSI call would come out as "?".
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "ProgramResources.h"
#include "SettingsDialogIds.h"
#include "TrayMenu.h"
#include "ViewerProbe.h"
#include "base/win32/WideText.h"
#include "monitor/CameraDriverInterface.h"
#include "monitor/Win32TestSupport.h"

namespace {

struct Expected {
    unsigned codePage;  // the ANSI code page of the run
    std::string ready;
    std::string noSnapshot;
    std::string settingsTitle;
    std::string keep;
    std::string cancel;
    std::string nextSnapshot;  // its start
    std::vector<std::string> trayMenu;
    std::string tooltip;  // for the folder C:\Snaps
    std::string waiting;  // the tooltip while the camera isn't served
    std::string startMenuSettings;
    std::string notStored;  // the message box's start when the settings can't be stored
};

const std::map<std::string, Expected> kExpected = {
    {"de",
     {1252,
      "Bereit",
      "Noch kein Schnappschuss: Drücken Sie die Taste der Kamera.",
      "Kelvaro-Einstellungen",
      "&Jeden Schnappschuss behalten, ab jetzt und bei jeder Anmeldung",
      "Abbrechen",
      "Der nächste Schnappschuss: ",
      {"Schnappschussordner &öffnen", "&Einstellungen...", "",
       "Nicht mehr jeden Schnappschuss &behalten"},
      "Kelvaro behält jeden Schnappschuss in C:\\Snaps",
      "Kelvaro wartet auf die Kamera",
      "Kelvaro-Einstellungen",
      "Die Einstellungen wurden nicht gespeichert: Windows hat das Schreiben verweigert. Warum, "
      "steht in "}},
    {"ja",
     {1252,
      "準備完了",
      "まだスナップショットがありません: カメラのボタンを押してください。",
      "Kelvaro の設定",
      "すべてのスナップショットを保存する (今すぐ、およびログオンのたびに)(&K)",
      "キャンセル",
      "次のスナップショット: ",
      {"スナップショットのフォルダーを開く(&O)", "設定(&S)...", "",
       "すべてのスナップショットの保存を停止(&K)"},
      "Kelvaro はすべてのスナップショットを C:\\Snaps に保存します",
      "Kelvaro はカメラを待っています",
      "Kelvaro の設定",
      "設定は保存されませんでした: Windows が書き込みを拒否しました。理由は "}},
};

const Expected& Language() {
    const char* language = std::getenv("KELVARO_LANGUAGE");
    const auto found = kExpected.find(language != nullptr ? language : "");
    if (found == kExpected.end()) {
        ADD_FAILURE() << "KELVARO_LANGUAGE names no language of this test";
        static const Expected none{};
        return none;
    }
    return found->second;
}

// A window's text, read wide, as UTF-8.
std::string TextOf(HWND window) {
    wchar_t text[1024] = {};
    SendMessageW(window, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text));
    return Utf8FromWide(text);
}

HWND DialogTitled(const std::string& title) {
    const HWND dialog = FindWindowW(L"#32770", WideFromUtf8(title).c_str());
    return dialog != nullptr && IsWindowVisible(dialog) ? dialog : nullptr;
}

}  // namespace

// The Japanese run's texts can't pass through its code page: an ANSI call
// on their way would show.
TEST(Language, TheRunHasTheCodePageItAskedFor) {
    EXPECT_EQ(GetACP(), Language().codePage);
}

TEST(Language, TheViewersStatusBarSaysReady) {
    ViewerProbe probe;
    probe.Camsim("signal exit");
    ASSERT_TRUE(probe.Start());
    EXPECT_TRUE(WaitFor([&] { return probe.StatusPane(0) == Language().ready; }, 10000))
        << probe.StatusPane(0);
    EXPECT_TRUE(probe.Stop());
}

TEST(Language, KelvaroShowSaysThereIsNoSnapshotYet) {
    ViewerProbe probe;
    DeleteFileA(camera::kRawSnapshotPath);
    const HANDLE show = StartProcess("\"" + WindowsPathFromEnvironment("KELVARO_SHOW") + "\"");
    ASSERT_NE(show, nullptr);
    HWND box = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (box = DialogTitled("Kelvaro")) != nullptr; }, 10000));
    EXPECT_EQ(TextOf(GetDlgItem(box, 0xFFFF)), Language().noSnapshot);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(WaitForSingleObject(show, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(show);
}

TEST(Language, TheSettingsWindowSpeaksTheUsersLanguage) {
    const std::string autosave = WindowsPathFromEnvironment("KELVARO_AUTOSAVE");
    RunProcess("\"" + autosave + "\" --stop");
    const HANDLE settings = StartProcess("\"" + autosave + "\" --settings");
    ASSERT_NE(settings, nullptr);
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] { return (dialog = DialogTitled(Language().settingsTitle)) != nullptr; }, 10000))
        << "no window titled " << Language().settingsTitle;
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDC_SETTINGS_KEEP)), Language().keep);
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDCANCEL)), Language().cancel);
    const std::string next = TextOf(GetDlgItem(dialog, IDC_SETTINGS_NEXT_NAME));
    EXPECT_EQ(next.rfind(Language().nextSnapshot, 0), 0u) << next;
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(WaitForSingleObject(settings, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(settings);
}

// In this process: Wine can't read another process's menus. The texts are
// the program's own, from its file.
TEST(Language, TheIconsMenuAndTooltipSpeakTheUsersLanguage) {
    const ProgramResources autosave("KELVARO_AUTOSAVE");
    ASSERT_NE(autosave.Get(), nullptr);
    const HMENU menu = MakeTrayMenu(autosave.Get());
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[256] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, std::size(text), MF_BYPOSITION);
        items.push_back(Utf8FromWide(text));
    }
    EXPECT_EQ(items, Language().trayMenu);
    EXPECT_EQ(Utf8FromWide(TrayTooltip(autosave.Get(), "C:\\Snaps")), Language().tooltip);
    EXPECT_EQ(Utf8FromWide(TrayTooltip(autosave.Get(), "C:\\Snaps", false)), Language().waiting);
    DestroyMenu(menu);
}

// A folder too long for the tooltip keeps its end, cut at a whole
// character: never half of a character past U+FFFF (a camera, U+1F4F7).
TEST(Language, ALongFolderIsCutAtAWholeCharacter) {
    const ProgramResources autosave("KELVARO_AUTOSAVE");
    ASSERT_NE(autosave.Get(), nullptr);
    for (size_t before = 90; before < 130; ++before) {
        const std::string folder =
            "C:\\" + std::string(before, 'a') + "\xF0\x9F\x93\xB7" + std::string(4, 'b');
        const std::wstring tip = TrayTooltip(autosave.Get(), folder);
        ASSERT_LE(tip.size(), kTooltipRoom);
        for (size_t i = 0; i < tip.size(); ++i) {
            const bool high = IS_HIGH_SURROGATE(tip[i]);
            const bool low = IS_LOW_SURROGATE(tip[i]);
            EXPECT_FALSE(low && (i == 0 || !IS_HIGH_SURROGATE(tip[i - 1]))) << before;
            EXPECT_FALSE(high && (i + 1 == tip.size() || !IS_LOW_SURROGATE(tip[i + 1]))) << before;
        }
        EXPECT_NE(tip.find(L"bbbb"), std::wstring::npos) << "the folder's end is kept";
    }
}

// A message box in the user's language says what failed in that language,
// and names the log; Windows' words for it go to the log, in English.
TEST(Language, ASettingsMessageBoxHoldsNoEnglish) {
    const std::string autosave = WindowsPathFromEnvironment("KELVARO_AUTOSAVE");
    RunProcess("\"" + autosave + "\" --stop");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Kelvaro", 0, nullptr, 0, KEY_READ,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    const ReadOnlyKey settings(HKEY_CURRENT_USER, "Software\\Kelvaro");
    ASSERT_TRUE(settings.Restricted());
    const std::string logPath = KelvaroLogPath("autosave.log");
    const size_t logStart = ReadWholeFile(logPath).size();
    const HANDLE process = StartProcess("\"" + autosave + "\" --settings");
    ASSERT_NE(process, nullptr);
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] { return (dialog = DialogTitled(Language().settingsTitle)) != nullptr; }, 10000));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 10000));
    HWND box = nullptr;
    ASSERT_TRUE(
        WaitFor([&] { return (box = DialogTitled(Language().settingsTitle)) != nullptr; }, 10000));
    EXPECT_EQ(TextOf(GetDlgItem(box, 0xFFFF)).rfind(Language().notStored + logPath, 0), 0u)
        << TextOf(GetDlgItem(box, 0xFFFF));
    EXPECT_EQ(TextOf(GetDlgItem(box, 0xFFFF)).find("cannot write"), std::string::npos);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(WaitForSingleObject(process, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(process);
    const std::string logged = FileTextSince(logPath, logStart);
    EXPECT_NE(logged.find("the settings were not stored: cannot write HKCU\\Software\\Kelvaro\\"),
              std::string::npos)
        << logged;
    // Wine's English words for ERROR_ACCESS_DENIED, whatever the user's
    // language: the logs are read in one.
    EXPECT_NE(logged.find(": Access denied (system error 5)"), std::string::npos) << logged;
}

// The name the package's Shortcut table points the Start menu's "Kelvaro
// settings" at: string 111 of kelvaro-show.exe.
TEST(Language, TheStartMenusNamesAreTheUsersLanguage) {
    const ProgramResources show("KELVARO_SHOW");
    ASSERT_NE(show.Get(), nullptr);
    const wchar_t* text = nullptr;
    const int length = LoadStringW(show.Get(), 111, reinterpret_cast<LPWSTR>(&text), 0);
    EXPECT_EQ(Utf8FromWide(std::wstring(text, length > 0 ? length : 0)),
              Language().startMenuSettings);
}
