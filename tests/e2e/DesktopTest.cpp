// The auto-saver at home on the desktop, read from outside as the shell
// and a screen reader read it: each control of the settings window named
// for a screen reader by its label, the title bar following the apps'
// theme, the notification-area icon following the taskbar's theme and
// answering the keyboard. Run by in_languages_test.sh once a language, each in
// a Wine prefix of its own.
#include <windows.h>

#include <oleacc.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AutosaveNames.h"
#include "ViewerProbe.h"
#include "base/win32/ComPointer.h"
#include "base/win32/WideText.h"
#include "monitor/Win32TestSupport.h"

namespace {

std::string TextOf(HWND window) {
    wchar_t text[1024] = {};
    SendMessageW(window, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text));
    return Utf8FromWide(text);
}

// A label's text as Windows names a control by it: its "&" taken away.
std::string WithoutMnemonic(const std::string& text) {
    std::string name;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
        }
        name += text[i];
    }
    return name;
}

// The name a screen reader hears for the control, through MSAA's own
// object for a standard control (the one AccessibleObjectFromWindow hands
// out for a control that answers no WM_GETOBJECT), made in this process:
// Wine hands out none across processes.
std::string AccessibleName(HWND control) {
    ComPointer<IAccessible> accessible;
    if (const HRESULT made = CreateStdAccessibleObject(control, OBJID_CLIENT, __uuidof(IAccessible),
                                                       reinterpret_cast<void**>(accessible.Put()));
        FAILED(made)) {
        char text[48];
        std::snprintf(text, sizeof text, "(no accessible object: 0x%08lx)",
                      static_cast<unsigned long>(made));
        return text;
    }
    VARIANT self;
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    if (FAILED(accessible->get_accName(self, &name)) || name == nullptr) {
        return "(no name)";
    }
    const std::string text = Utf8FromWide(name);
    SysFreeString(name);
    return text;
}

HWND SettingsWindow(DWORD process) {
    HWND found = nullptr;
    WaitFor(
        [&] {
            for (HWND window = FindWindowW(L"#32770", nullptr); window != nullptr;
                 window = FindWindowExW(nullptr, window, L"#32770", nullptr)) {
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                if (owner == process && IsWindowVisible(window)) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        10000);
    return found;
}

// The theme's values of this user, as Settings > Personalization writes
// them.
void SetPersonalize(const char* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER,
                              "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                              0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

// The auto-saver, serving, with its notification-area icon's window.
class RunningAutosave {
public:
    RunningAutosave() {
        m_autosave = WindowsPathFromEnvironment("KELVARO_AUTOSAVE");
        RunProcess("\"" + m_autosave + "\" --stop");
        m_logStart = ReadWholeFile(KelvaroLogPath("autosave.log")).size();
        m_process = StartProcess("\"" + m_autosave + "\" --folder C:\\Snaps");
        WaitFor([this] { return (m_tray = FindWindowA(kTrayWindowClass, nullptr)) != nullptr; },
                10000);
    }
    ~RunningAutosave() {
        RunProcess("\"" + m_autosave + "\" --stop");
        if (m_process != nullptr) {
            WaitForSingleObject(m_process, 10000);
            CloseHandle(m_process);
        }
    }
    HWND Tray() const { return m_tray; }
    DWORD Id() const { return m_process != nullptr ? GetProcessId(m_process) : 0; }
    bool Logged(const std::string& text) const {
        return WaitFor(
            [&] {
                return FileTextSince(KelvaroLogPath("autosave.log"), m_logStart).find(text) !=
                       std::string::npos;
            },
            10000);
    }
    std::string Log() const { return FileTextSince(KelvaroLogPath("autosave.log"), m_logStart); }

private:
    std::string m_autosave;
    HANDLE m_process = nullptr;
    HWND m_tray = nullptr;
    size_t m_logStart = 0;
};

// A popup menu of the process, shown.
HWND MenuOf(DWORD process) {
    HWND found = nullptr;
    WaitFor(
        [&] {
            for (HWND menu = FindWindowW(L"#32768", nullptr); menu != nullptr;
                 menu = FindWindowExW(nullptr, menu, L"#32768", nullptr)) {
                DWORD owner = 0;
                GetWindowThreadProcessId(menu, &owner);
                if (owner == process && IsWindowVisible(menu)) {
                    found = menu;
                    return true;
                }
            }
            return false;
        },
        5000);
    return found;
}

constexpr UINT kIconMessage = WM_APP + 1;  // the icon's callback message
constexpr UINT kIconId = 1;

}  // namespace

// Each box is named by the label before it, each button and box by its own
// text, "&" taken away, as Windows' standard objects name them. Wine names
// a combo box by its choice, where Windows names it by its label:
// scripts/check-dialogs' label check stands in for that one.
TEST(Desktop, EachControlIsNamedByItsLabelForAScreenReader) {
    CoInitialize(nullptr);
    const std::string autosave = WindowsPathFromEnvironment("KELVARO_AUTOSAVE");
    RunProcess("\"" + autosave + "\" --stop");
    const HANDLE settings = StartProcess("\"" + autosave + "\" --settings");
    ASSERT_NE(settings, nullptr);
    const HWND dialog = SettingsWindow(GetProcessId(settings));
    ASSERT_NE(dialog, nullptr);
    std::string label;
    int named = 0;
    for (const HWND control : ChildWindows(dialog)) {
        const std::string kind = ClassOf(control);
        const std::string text = TextOf(control);
        const LONG style = GetWindowLongW(control, GWL_STYLE);
        if (kind == "Static") {
            label = text;
            continue;
        }
        std::string expected;
        if (kind == "Edit") {
            expected = WithoutMnemonic(label);
        } else if (kind == "Button" && (style & BS_TYPEMASK) != BS_GROUPBOX) {
            expected = WithoutMnemonic(text);
        } else {
            continue;
        }
        EXPECT_EQ(AccessibleName(control), expected) << kind << " '" << text << "'";
        ++named;
    }
    EXPECT_EQ(named, 12) << "the three edit boxes and the nine buttons";
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(WaitForSingleObject(settings, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(settings);
    CoUninitialize();
}

// Wine's DwmSetWindowAttribute answers S_OK and keeps nothing (its
// DwmGetWindowAttribute answers E_NOTIMPL): the window's call, and DWM's
// answer, are read from the log.
TEST(Desktop, TheSettingsWindowsTitleBarIsDarkWithTheAppsTheme) {
    SetPersonalize("AppsUseLightTheme", 0);
    const std::string autosave = WindowsPathFromEnvironment("KELVARO_AUTOSAVE");
    RunProcess("\"" + autosave + "\" --stop");
    const size_t logStart = ReadWholeFile(KelvaroLogPath("autosave.log")).size();
    const HANDLE settings = StartProcess("\"" + autosave + "\" --settings");
    ASSERT_NE(settings, nullptr);
    const HWND dialog = SettingsWindow(GetProcessId(settings));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(WaitFor([&] {
        return FileTextSince(KelvaroLogPath("autosave.log"), logStart)
                   .find(
                       "the settings window's title bar is dark, as the apps' theme (DWM "
                       "answered 0x00000000)") != std::string::npos;
    }));
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(WaitForSingleObject(settings, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(settings);
    SetPersonalize("AppsUseLightTheme", 1);
}

// The icon the auto-saver hands to the notification area follows the
// taskbar's theme, the system's: dark, then light as soon as Windows says
// "ImmersiveColorSet".
TEST(Desktop, TheIconFollowsTheTaskbarsTheme) {
    SetPersonalize("SystemUsesLightTheme", 0);
    SetPersonalize("AppsUseLightTheme", 1);  // the apps' theme is not the taskbar's
    const RunningAutosave autosave;
    ASSERT_NE(autosave.Tray(), nullptr);
    EXPECT_TRUE(autosave.Logged("the notification-area icon is drawn for a dark taskbar"))
        << autosave.Log();
    SetPersonalize("SystemUsesLightTheme", 1);
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(autosave.Tray(), WM_SETTINGCHANGE, 0,
                        reinterpret_cast<LPARAM>(L"ImmersiveColorSet"), SMTO_ABORTIFHUNG, 5000,
                        &answer);
    EXPECT_TRUE(autosave.Logged("the notification-area icon is drawn for a light taskbar"))
        << autosave.Log();
}

// NOTIFYICON_VERSION_4: Enter on the icon (NIN_KEYSELECT), a click
// (NIN_SELECT) and the Menu key or Shift+F10 (WM_CONTEXTMENU) each open the
// icon's menu, at the icon's place.
TEST(Desktop, TheIconAnswersTheKeyboard) {
    const RunningAutosave autosave;
    ASSERT_NE(autosave.Tray(), nullptr);
    for (const UINT event : {UINT{NIN_KEYSELECT}, UINT{NIN_SELECT}, UINT{WM_CONTEXTMENU}}) {
        PostMessageW(autosave.Tray(), kIconMessage, MAKEWPARAM(200, 150),
                     MAKELPARAM(event, kIconId));
        const HWND menu = MenuOf(autosave.Id());
        EXPECT_NE(menu, nullptr) << "no menu for event 0x" << std::hex << event;
        PostMessageW(autosave.Tray(), WM_CANCELMODE, 0, 0);
        WaitFor([&] { return menu == nullptr || !IsWindowVisible(menu); }, 5000);
    }
}
