// The owner's settings of kelvaro-autosave.exe, driven as the owner does:
// the settings window from the icon's menu and from a second process, what
// its OK changes in the running auto-saver and in the stored settings, and
// the logon, where both Run values start it bare.
#include "AutosaveFixture.h"
#include "SettingsDialogIds.h"

#include <thread>

namespace {

// Shown once it has been filled.
HWND SettingsWindow() {
    const HWND dialog = FindWindowW(L"#32770", L"Kelvaro settings");
    return dialog != nullptr && IsWindowVisible(dialog) ? dialog : nullptr;
}

HWND Item(HWND dialog, int id) {
    return GetDlgItem(dialog, id);
}

std::string ItemText(HWND dialog, int id) {
    wchar_t text[1024] = {};
    SendMessageW(Item(dialog, id), WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text));
    return Utf8FromWide(text);
}

// As typed: the edit box tells the dialog of the change.
void Type(HWND dialog, int id, const std::string& text) {
    const std::wstring wide = WideFromUtf8(text);
    SendMessageW(Item(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

void Check(HWND dialog, int id) {
    SendMessageW(Item(dialog, id), BM_CLICK, 0, 0);
}

void ChooseFormat(HWND dialog, int index) {
    SendMessageW(Item(dialog, IDC_SETTINGS_FORMAT), CB_SETCURSEL, index, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_SETTINGS_FORMAT, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(Item(dialog, IDC_SETTINGS_FORMAT)));
}

// The controls the owner can act on that Tab never reaches: all but the
// texts and the frame, each a tab stop, or a radio button after the one of
// its group that is.
std::vector<int> OutOfTabOrder(HWND dialog) {
    std::vector<int> missed;
    bool radioGroupReached = false;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        const LONG kind = style & 0x0F;
        const std::string name = ClassOf(child);
        const bool inert = name == "Static" || (name == "Button" && kind == BS_GROUPBOX);
        const bool radio = name == "Button" && kind == BS_AUTORADIOBUTTON;
        if (inert) {
            continue;
        }
        if (style & WS_TABSTOP) {
            radioGroupReached = radio;
        } else if (!(radio && radioGroupReached && !(style & WS_GROUP))) {
            missed.push_back(GetDlgCtrlID(child));
        }
    }
    return missed;
}

DWORD ProcessOf(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

}  // namespace

TEST_F(Autosave, TheSettingsWindowChangesTheRunningAutosaverAndTheChoiceOutlastsIt) {
    ForgetTheOwnersChoice();
    ASSERT_TRUE(StartClient(""));
    ASSERT_TRUE(WaitFor([] { return TrayWindow() != nullptr; }, 5000));
    // "Settings..." in the icon's menu.
    PostMessageW(TrayWindow(), WM_COMMAND, 3, 0);
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = SettingsWindow()) != nullptr; }, 10000));
    EXPECT_EQ(ProcessOf(dialog), GetProcessId(m_client));
    EXPECT_EQ(OutOfTabOrder(dialog), std::vector<int>{});
    EXPECT_EQ(ItemText(dialog, IDC_SETTINGS_FOLDER), folder) << "the run's folder";
    EXPECT_EQ(ItemText(dialog, IDC_SETTINGS_NEXT_NAME).rfind("The next snapshot: Snapshot 20", 0),
              0u)
        << ItemText(dialog, IDC_SETTINGS_NEXT_NAME);

    // A pattern Windows can't name files by: its reason, and no OK.
    Type(dialog, IDC_SETTINGS_NAME, "Desk %H:%M");
    EXPECT_FALSE(IsWindowEnabled(Item(dialog, IDOK)));
    EXPECT_NE(ItemText(dialog, IDC_SETTINGS_NEXT_NAME).find("can't name files"), std::string::npos)
        << ItemText(dialog, IDC_SETTINGS_NEXT_NAME);
    Type(dialog, IDC_SETTINGS_NAME, std::string(300, 'n'));
    EXPECT_FALSE(IsWindowEnabled(Item(dialog, IDOK)));
    EXPECT_NE(ItemText(dialog, IDC_SETTINGS_NEXT_NAME).find("can't be longer than"),
              std::string::npos)
        << ItemText(dialog, IDC_SETTINGS_NEXT_NAME);
    Type(dialog, IDC_SETTINGS_NAME, "Snapshot %Y-%m-%d %H-%M-%S");

    // Folders Windows can't use: each with its reason, and no OK.
    for (const char* refused : {"C:\\NUL", "C:\\users\\COM1", "C:\\Pics "}) {
        Type(dialog, IDC_SETTINGS_FOLDER, refused);
        EXPECT_FALSE(IsWindowEnabled(Item(dialog, IDOK))) << refused;
        EXPECT_EQ(ItemText(dialog, IDC_SETTINGS_NEXT_NAME).rfind("The folder can't be used: ", 0),
                  0u)
            << ItemText(dialog, IDC_SETTINGS_NEXT_NAME);
    }
    Type(dialog, IDC_SETTINGS_FOLDER, folder);

    // The folder picker, opened and cancelled.
    PostMessageW(dialog, WM_COMMAND, IDC_SETTINGS_BROWSE, 0);
    HWND picker = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] { return (picker = FindOwnedDialog(dialog, "Choose the snapshot folder")) != nullptr; },
        10000));
    PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(picker); }, 10000));
    EXPECT_EQ(ItemText(dialog, IDC_SETTINGS_FOLDER), folder) << "a cancelled pick changed it";

    const std::string other = folder + "\\chosen";
    EmptyFolder(other);
    Type(dialog, IDC_SETTINGS_FOLDER, other);
    ChooseFormat(dialog, 1);  // JPEG
    Type(dialog, IDC_SETTINGS_QUALITY, "90");
    Type(dialog, IDC_SETTINGS_NAME, "Desk %Y%m%d-%H%M%S");
    Check(dialog, IDC_SETTINGS_ALSO_SHOW);
    EXPECT_TRUE(IsWindowEnabled(Item(dialog, IDOK)));
    EXPECT_EQ(ItemText(dialog, IDC_SETTINGS_NEXT_NAME).rfind("The next snapshot: Desk 20", 0), 0u);
    EXPECT_EQ(ItemText(dialog, IDC_SETTINGS_NEXT_NAME)
                  .substr(ItemText(dialog, IDC_SETTINGS_NEXT_NAME).size() - 4),
              ".jpg");
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([] { return SettingsWindow() == nullptr; }, 5000));
    EXPECT_TRUE(Logged("settings changed: saving jpg (quality 90) files named \"Desk "));

    // The next snapshot, saved as chosen, and shown.
    Burst({VgaRaw(RAW_FORMAT_I420, 800, 600, 41)});
    ASSERT_TRUE(WaitFor([&] { return Pictures(other, "Desk ").size() == 1; }, 15000));
    const std::string saved = Pictures(other, "Desk ")[0];
    EXPECT_EQ(saved.substr(saved.size() - 4), ".jpg") << saved;
    const std::vector<uint8_t> jpeg = ReadMovedFile(other + "\\" + saved);
    ASSERT_GE(jpeg.size(), 2u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    EXPECT_TRUE(WaitFor([&] { return probe.FrameVisible(); }, 10000)) << "not shown";
    EXPECT_EQ(probe.StatusPane(1), "800 x 600");

    // Stored for this user, and read by the next start.
    EXPECT_EQ(UserValue("Software\\Kelvaro", "Folder"), other);
    EXPECT_EQ(UserValue("Software\\Kelvaro", "Format"), "jpg");
    EXPECT_EQ(UserValue("Software\\Kelvaro", "JpegQuality"), "90");
    EXPECT_EQ(UserValue("Software\\Kelvaro", "AlsoShow"), "1");
    StopClient();
    m_client = StartProcess("\"" + m_autosave + "\"");
    ASSERT_TRUE(WaitFor([] { return Registered(); }, 15000));
    EXPECT_TRUE(Logged("started: saving jpg (quality 90) files named \"Desk %Y%m%d-%H%M%S\" into " +
                       other + "; the viewer shows each snapshot too"));
}

// The Start menu's "Kelvaro settings" is a second process: it opens the
// running auto-saver's window, or, with none running, its own, whose OK
// starts keeping every snapshot.
TEST_F(Autosave, TheStartMenusSettingsReachTheRunningAutosaverOrStartOne) {
    ForgetTheOwnersChoice();
    ASSERT_TRUE(StartClient(""));
    EXPECT_EQ(RunProcess("\"" + m_autosave + "\" --settings"), 0);
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = SettingsWindow()) != nullptr; }, 10000));
    EXPECT_EQ(ProcessOf(dialog), GetProcessId(m_client)) << "not the running one's window";
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitFor([] { return SettingsWindow() == nullptr; }, 5000));
    StopClient();

    HANDLE own = StartProcess("\"" + m_autosave + "\" --settings");
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(WaitFor([&] { return (dialog = SettingsWindow()) != nullptr; }, 10000));
    EXPECT_EQ(ProcessOf(dialog), GetProcessId(own));
    EXPECT_NE(IsDlgButtonChecked(dialog, IDC_SETTINGS_KEEP), BST_CHECKED);
    Type(dialog, IDC_SETTINGS_FOLDER, folder);
    ChooseFormat(dialog, 2);  // BMP
    Check(dialog, IDC_SETTINGS_KEEP);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(WaitForSingleObject(own, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(own);
    ASSERT_TRUE(WaitFor([] { return Registered(); }, 15000)) << "OK started no auto-saver";
    EXPECT_NE(UserValue(kUserRun, "KelvaroAutosave"), "missing");
    const std::vector<uint8_t> raw = VgaRaw(RAW_FORMAT_RGB24, 640, 480, 42);
    Burst({raw});
    ExpectFiles({ViewerBitmap(raw)});
    EXPECT_EQ(RunProcess("\"" + m_autosave + "\" --stop"), 0);
}

// At logon both Run values start the program bare: one runs, with this
// user's settings, and the other says in the log why it ended. A Run value
// an older version wrote with options has them stored as the settings.
TEST_F(Autosave, BothRunValuesAtOneLogonGiveOneAutosaverWithTheUsersSettings) {
    ForgetTheOwnersChoice();
    const std::wstring oldRun = L"\"" + WideFromUtf8(m_autosave) + L"\" --folder \"" +
                                WideFromUtf8(folder) + L"\" --format jpg --quality 80";
    HKEY run = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kUserRun, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &run, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(run, L"KelvaroAutosave", 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(oldRun.c_str()),
                   static_cast<DWORD>((oldRun.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(run);

    HANDLE first = StartProcess("\"" + m_autosave + "\"");
    HANDLE second = StartProcess("\"" + m_autosave + "\"");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const HANDLE both[] = {first, second};
    const DWORD ended = WaitForMultipleObjects(2, both, FALSE, 15000);
    ASSERT_LT(ended, WAIT_OBJECT_0 + 2) << "neither ended";
    DWORD code = 0;
    GetExitCodeProcess(both[ended - WAIT_OBJECT_0], &code);
    EXPECT_EQ(code, 1u);
    CloseHandle(both[ended - WAIT_OBJECT_0]);
    m_client = both[1 - (ended - WAIT_OBJECT_0)];
    ASSERT_TRUE(WaitFor([] { return Registered(); }, 15000));
    EXPECT_TRUE(Logged("not started: another kelvaro-autosave already runs in this session"));
    EXPECT_TRUE(Logged("started: saving jpg (quality 80) files named"));
    EXPECT_TRUE(Logged("the options of this user's Run value are now the settings"));
    const std::string bare = UserValue(kUserRun, "KelvaroAutosave");
    EXPECT_EQ(bare.find("--"), std::string::npos) << bare;
    EXPECT_EQ(UserValue("Software\\Kelvaro", "JpegQuality"), "80");
    EXPECT_EQ(UserValue("Software\\Kelvaro", "Folder"), folder);
}

// A folder that the stored value and the settings window would refuse, the
// command line refuses too, before it stores anything.
TEST_F(Autosave, AFolderEveryReaderRefusesIsRefusedOnTheCommandLineAndNothingIsStored) {
    ForgetTheOwnersChoice();
    const std::string longName(300, 'n');
    for (const std::string& refused :
         {std::string("--folder \\\\?\\C:\\snaps"), std::string("--folder \\\\.\\NUL"),
          std::string("--folder C:\\NUL"), std::string("--folder C:\\users\\COM1"),
          std::string("--folder \"C:\\Pics \""), "--name " + longName}) {
        EXPECT_EQ(RunProcess("\"" + m_autosave + "\" --autostart on " + refused), 2)
            << refused.substr(0, 40);
        EXPECT_EQ(UserValue("Software\\Kelvaro", "Folder"), "missing") << refused;
        EXPECT_EQ(UserValue("Software\\Kelvaro", "NamePattern"), "missing") << refused;
        EXPECT_EQ(UserValue(kUserRun, "KelvaroAutosave"), "missing") << refused;
    }
    EXPECT_FALSE(Registered());
}

// Any program of the user may write the settings' key, with any kind of
// value: one of another kind is named in the log, and its default used.
TEST_F(Autosave, ASettingStoredAsAnotherKindIsNamedInTheLog) {
    ForgetTheOwnersChoice();
    ASSERT_TRUE(SetUserSetting("Format", "jpg"));
    ASSERT_TRUE(SetUserSetting("JpegQuality", "90"));
    ASSERT_TRUE(StartClient(""));
    EXPECT_TRUE(
        Logged("the setting JpegQuality is stored as text (REG_SZ), not as a number (REG_DWORD); "
               "using 95"));
    EXPECT_TRUE(Logged("started: saving jpg (quality 95) files named"));
}

// The Start menu's "Kelvaro snapshots" opens the folder the settings chose,
// made first when it isn't there yet.
TEST_F(Autosave, TheStartMenusSnapshotsOpenTheFolderTheSettingsChose) {
    ForgetTheOwnersChoice();
    const std::string chosen = folder + "\\not made yet";
    RemoveDirectoryA(chosen.c_str());
    EXPECT_EQ(RunProcess("\"" + m_autosave + "\" --autostart on --folder \"" + chosen + "\""), 0);
    ASSERT_TRUE(WaitFor([] { return Registered(); }, 15000));
    EXPECT_EQ(RunProcess("\"" + m_autosave + "\" --stop"), 0);
    RemoveDirectoryA(chosen.c_str());
    ASSERT_FALSE(FileExists(chosen));

    EXPECT_EQ(RunProcess("\"" + m_autosave + "\" --open-folder"), 0);
    EXPECT_EQ(GetFileAttributesA(chosen.c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY))
        << "the folder was not made";
    EXPECT_TRUE(Logged("opened the snapshot folder " + chosen));
    // Explorer's window of the folder is named after it; closed, since it
    // would hold the test's output open.
    HWND explorer = nullptr;
    EXPECT_TRUE(WaitFor(
        [&] { return (explorer = FindWindowA(nullptr, "not made yet")) != nullptr; }, 15000))
        << "no window of the folder";
    if (explorer != nullptr) {
        PostMessageW(explorer, WM_CLOSE, 0, 0);
        WaitFor([&] { return !IsWindow(explorer); }, 5000);
    }
}

namespace {

// The clipboard's CF_DIB, or nothing.
std::vector<uint8_t> ClipboardDib() {
    std::vector<uint8_t> dib;
    if (!OpenClipboard(nullptr)) {
        return dib;
    }
    if (const HANDLE data = GetClipboardData(CF_DIB)) {
        const auto* bytes = static_cast<const uint8_t*>(GlobalLock(data));
        dib.assign(bytes, bytes + GlobalSize(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return dib;
}

}  // namespace

// "Copy each snapshot to the clipboard": each snapshot taken goes there as
// the viewer's Save As bitmap without its file header, and is saved too; a
// clipboard another program holds open costs the copy alone, logged.
TEST_F(Autosave, CopyEachSnapshotPutsTheViewersBitmapOnTheClipboard) {
    ForgetTheOwnersChoice();
    ASSERT_TRUE(SetUserSetting("CopyToClipboard", DWORD{1}));
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
    ASSERT_TRUE(StartClient("--format bmp"));
    EXPECT_TRUE(Logged("; each snapshot goes to the clipboard too"));

    const std::vector<uint8_t> raw = VgaRaw(RAW_FORMAT_I420, 800, 600, 44);
    Burst({raw});
    ExpectFiles({ViewerBitmap(raw)});
    const std::vector<uint8_t> bitmap = ViewerBitmap(raw);
    const std::vector<uint8_t> expected(bitmap.begin() + 14, bitmap.end());
    std::vector<uint8_t> dib;
    ASSERT_TRUE(WaitFor([&] { return (dib = ClipboardDib()).size() >= expected.size(); }, 5000))
        << "no bitmap on the clipboard";
    dib.resize(expected.size());  // the clipboard may round its memory up
    EXPECT_EQ(dib, expected);

    // Held open by another program while a snapshot is taken.
    ASSERT_TRUE(OpenClipboard(nullptr));
    const std::vector<uint8_t> next = VgaRaw(RAW_FORMAT_RGB24, 640, 480, 45);
    Burst({next});
    EXPECT_TRUE(
        Logged("snapshot not copied to the clipboard: another program holds the "
               "clipboard open"));
    CloseClipboard();
    ExpectFiles({bitmap, ViewerBitmap(next)});
}

namespace {

// A program that owns the clipboard, with a picture it renders only when
// asked, and stops answering messages: as a hung application does. Its
// window lives on a thread that waits and pumps nothing until the end.
class HungClipboardOwner {
public:
    HungClipboardOwner() : m_stop(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        const HANDLE owning = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_thread = std::thread([this, owning] {
            const HWND window = CreateWindowW(L"STATIC", L"hung", 0, 0, 0, 0, 0, nullptr, nullptr,
                                              nullptr, nullptr);
            if (window != nullptr && OpenClipboard(window)) {
                EmptyClipboard();
                SetClipboardData(CF_BITMAP, nullptr);  // rendered when asked: never
                CloseClipboard();
                m_owning = GetClipboardOwner() == window;
            }
            SetEvent(owning);
            WaitForSingleObject(m_stop, INFINITE);
            DestroyWindow(window);
        });
        WaitForSingleObject(owning, 10000);
        CloseHandle(owning);
    }
    ~HungClipboardOwner() {
        SetEvent(m_stop);
        m_thread.join();
        CloseHandle(m_stop);
    }
    HungClipboardOwner(const HungClipboardOwner&) = delete;
    HungClipboardOwner& operator=(const HungClipboardOwner&) = delete;
    bool Owning() const { return m_owning; }

private:
    HANDLE m_stop;
    bool m_owning = false;
    std::thread m_thread;
};

}  // namespace

// A clipboard owner that doesn't answer costs each copy one line in the
// log, and neither a snapshot nor the answer to the driver: three presses a
// second apart give three files.
TEST_F(Autosave, AClipboardOwnerThatDoesntAnswerCostsOneLineACopyAndNoSnapshot) {
    ForgetTheOwnersChoice();
    ASSERT_TRUE(SetUserSetting("CopyToClipboard", DWORD{1}));
    const HungClipboardOwner hung;
    ASSERT_TRUE(hung.Owning());
    ASSERT_TRUE(StartClient("--format bmp"));
    std::vector<std::vector<uint8_t>> raws;
    std::string press = "press --after 1000 --timeout 20000";
    for (int i = 0; i < 3; ++i) {
        raws.push_back(VgaRaw(RAW_FORMAT_RGB24, 640, 480, 50 + static_cast<uint32_t>(i)));
        const std::string path = probe.TempPath("hung-" + std::to_string(i) + ".raw");
        WriteFile(path, raws.back());
        press += " \"" + path + "\"";
    }
    ASSERT_EQ(probe.Camsim(press), 0);
    std::vector<std::vector<uint8_t>> expected;
    for (const auto& raw : raws) {
        expected.push_back(ViewerBitmap(raw));
    }
    ExpectFiles(expected);
    const std::string line =
        "snapshot not copied to the clipboard: the program that holds the clipboard (process ";
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::string log = LogSince(m_logStart);
            size_t count = 0;
            for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
                ++count;
            }
            return count == 3;
        },
        15000))
        << LogSince(m_logStart);
}

namespace {

// An administrator's machine policy for the test's length: the values
// Group Policy would write under HKLM\SOFTWARE\Policies\Kelvaro.
class MachinePolicy {
public:
    MachinePolicy() {
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Policies\\Kelvaro", 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &m_key, nullptr);
    }
    ~MachinePolicy() {
        if (m_key != nullptr) {
            RegCloseKey(m_key);
        }
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Policies\\Kelvaro");
    }
    MachinePolicy(const MachinePolicy&) = delete;
    MachinePolicy& operator=(const MachinePolicy&) = delete;

    bool Set(const char* name, DWORD type, const std::string& text) {
        return RegSetValueExA(m_key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
    }
    bool Set(const char* name, DWORD number) {
        return RegSetValueExA(m_key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                              sizeof number) == ERROR_SUCCESS;
    }

private:
    HKEY m_key = nullptr;
};

std::string EnvironmentValue(const char* name) {
    char value[256] = {};
    GetEnvironmentVariableA(name, value, sizeof value);
    return value;
}

}  // namespace

// A fleet's policy sets the folder (one for each user, by a variable) and
// the format over the owner's own PNG elsewhere: the next snapshot is a
// JPEG there, the settings window shows both fields locked, and a policy
// value of the wrong kind is named in the log while the owner's own
// choice applies.
TEST_F(Autosave, AMachinePolicyWinsOverTheOwnersChoiceAndLocksItsFields) {
    ForgetTheOwnersChoice();
    const std::string own = folder + "\\own";
    EmptyFolder(own);
    ASSERT_TRUE(SetUserSetting("Folder", own));
    ASSERT_TRUE(SetUserSetting("Format", "png"));

    MachinePolicy policy;
    const std::string share = folder + "\\share-" + EnvironmentValue("USERNAME");
    EmptyFolder(share);
    ASSERT_TRUE(policy.Set("Folder", REG_EXPAND_SZ, folder + "\\share-%USERNAME%"));
    ASSERT_TRUE(policy.Set("Format", REG_SZ, "jpg"));
    ASSERT_TRUE(policy.Set("JpegQuality", REG_SZ, "90"));

    m_client = StartProcess("\"" + m_autosave + "\"");
    ASSERT_TRUE(WaitFor([] { return Registered(); }, 15000));
    EXPECT_TRUE(
        Logged("the policy HKLM\\SOFTWARE\\Policies\\Kelvaro\\JpegQuality is stored as "
               "text (REG_SZ), not as a number (REG_DWORD); the next source applies"));
    EXPECT_TRUE(Logged("started: saving jpg (quality 95) files named \"Snapshot %Y-%m-%d "));
    EXPECT_TRUE(Logged(" into " + share));

    Burst({VgaRaw(RAW_FORMAT_RGB24, 640, 480, 17)});
    ASSERT_TRUE(WaitFor([&] { return Pictures(share).size() == 1; }, 15000));
    const std::string saved = Pictures(share)[0];
    EXPECT_EQ(saved.substr(saved.size() - 4), ".jpg") << saved;
    const std::vector<uint8_t> jpeg = ReadMovedFile(share + "\\" + saved);
    ASSERT_GE(jpeg.size(), 2u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    EXPECT_EQ(Pictures(own).size(), 0u);

    PostMessageW(TrayWindow(), WM_COMMAND, 3, 0);  // "Settings..."
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = SettingsWindow()) != nullptr; }, 10000));
    EXPECT_EQ(ItemText(dialog, IDC_SETTINGS_FOLDER), share);
    for (const int locked : {IDC_SETTINGS_FOLDER, IDC_SETTINGS_BROWSE, IDC_SETTINGS_FORMAT}) {
        EXPECT_FALSE(IsWindowEnabled(Item(dialog, locked))) << locked;
    }
    EXPECT_TRUE(IsWindowEnabled(Item(dialog, IDC_SETTINGS_QUALITY))) << "the policy's was unusable";
    EXPECT_TRUE(IsWindowEnabled(Item(dialog, IDC_SETTINGS_NAME)));
    EXPECT_TRUE(IsWindowVisible(Item(dialog, IDC_SETTINGS_POLICY)));
    EXPECT_EQ(ItemText(dialog, IDC_SETTINGS_POLICY), "Set by your administrator");
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([] { return SettingsWindow() == nullptr; }, 5000));
    EXPECT_EQ(UserValue("Software\\Kelvaro", "Folder"), own) << "the policy's folder was stored";
    EXPECT_EQ(UserValue("Software\\Kelvaro", "Format"), "png");
}

// "Keep every snapshot" by policy: off keeps the auto-saver from starting
// whatever the owner's Run value says, and refuses --autostart with the
// reason; on starts it from the installer's Run value for everyone, over
// the owner's opt-out, which no policy otherwise has that value start.
TEST_F(Autosave, APolicysKeepEverySnapshotDecidesWhetherTheAutosaverStarts) {
    ForgetTheOwnersChoice();
    EXPECT_EQ(RunProcess("\"" + m_autosave + "\" --logon-by-policy"), 0);
    EXPECT_FALSE(Registered()) << "started with no policy";
    {
        MachinePolicy policy;
        ASSERT_TRUE(policy.Set("KeepEverySnapshot", DWORD{0}));
        EXPECT_EQ(RunProcess("\"" + m_autosave + "\" --autostart on"), 1);
        EXPECT_EQ(UserValue(kUserRun, "KelvaroAutosave"), "missing");
        EXPECT_EQ(RunProcess("\"" + m_autosave + "\""), 0);
        EXPECT_TRUE(
            Logged("not started: your administrator's policy turns keeping every "
                   "snapshot off"));
        EXPECT_FALSE(Registered());
    }
    ASSERT_EQ(RunProcess("\"" + m_autosave + "\" --autostart off"), 0);
    EXPECT_EQ(UserValue("Software\\Kelvaro", "AutosaveOff"), "1");
    MachinePolicy policy;
    ASSERT_TRUE(policy.Set("KeepEverySnapshot", DWORD{1}));
    ASSERT_TRUE(policy.Set("Folder", REG_SZ, folder));
    m_client = StartProcess("\"" + m_autosave + "\" --logon-by-policy");
    ASSERT_TRUE(WaitFor([] { return Registered(); }, 15000))
        << "the policy's logon did not start it";
    Burst({VgaRaw(RAW_FORMAT_I420, 640, 480, 23)});
    EXPECT_TRUE(WaitFor([&] { return Pictures(folder).size() == 1; }, 15000));
}

// A policy's folder that Windows can't have, by its name or on the disk,
// is named in the log and the owner's own folder applies; one whose
// parents aren't there yet is made with them.
TEST_F(Autosave, APolicysFolderWindowsRefusesGivesWayAndOneWithoutItsParentsIsMade) {
    ForgetTheOwnersChoice();
    const std::string own = folder + "\\own";
    EmptyFolder(own);
    ASSERT_TRUE(SetUserSetting("Folder", own));
    WriteFile(folder + "\\a file", {'x'});
    for (const std::string& refused : {std::string("C:\\users\\COM1"), folder + "\\a file\\x"}) {
        MachinePolicy policy;
        ASSERT_TRUE(policy.Set("Folder", REG_SZ, refused));
        m_client = StartProcess("\"" + m_autosave + "\"");
        ASSERT_TRUE(WaitFor([] { return Registered(); }, 15000));
        EXPECT_TRUE(Logged("the policy HKLM\\SOFTWARE\\Policies\\Kelvaro\\Folder ")) << refused;
        EXPECT_TRUE(Logged("; the next source applies")) << refused;
        EXPECT_TRUE(Logged(" into " + own)) << refused;
        StopClient();
        m_logStart = ReadWholeFile(LogPath()).size();
    }
    MachinePolicy policy;
    const std::string parent = folder + "\\PolicySnaps-" + std::to_string(GetTickCount());
    ASSERT_TRUE(policy.Set("Folder", REG_EXPAND_SZ, parent + "\\%USERNAME%"));
    ASSERT_FALSE(FileExists(parent));
    m_client = StartProcess("\"" + m_autosave + "\"");
    ASSERT_TRUE(WaitFor([] { return Registered(); }, 15000));
    Burst({VgaRaw(RAW_FORMAT_RGB24, 640, 480, 29)});
    EXPECT_TRUE(WaitFor(
        [&] { return Pictures(parent + "\\" + EnvironmentValue("USERNAME")).size() == 1; }, 15000));
}
