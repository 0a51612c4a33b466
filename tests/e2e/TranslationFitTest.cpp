// Every dialog in every language holds its texts: the About box and the
// settings window, made from the programs' own files for each language's
// resources, each control's text measured in that control's own font. A
// text must fit its control with a tenth to spare (Wine's fonts are not
// Windows'), and no two controls but a group box and its buttons overlap.
// The settings window's line below the name is measured with each text it
// can show. Run at the DPI the environment names (fit_test.sh runs it at 96
// and 144).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "AutosaveStrings.h"
#include "FittedText.h"
#include "ProgramResources.h"
#include "SettingsDialogIds.h"
#include "base/win32/WideText.h"
#include "monitor/Win32TestSupport.h"

namespace {

// Hidden dialogs are built straight from the dialog templates in a program's file, and each child
// window is then compared with the space its text would take if drawn. MakeDialog and StringIn
// fetch resources for one language; Misfits walks a finished dialog through ClipOf and Measured
// and returns its complaints as readable strings, so a passing dialog yields an empty list. Texts
// the template doesn't hold are built with Filled and Filled2 and handed to ClipOf on their own.
// The Fit fixture first checks the screen's DPI, since the measured pixels depend on it.
constexpr UINT kAboutBox = 100;
constexpr UINT kSettingsWindow = 200;

struct Language {
    const char* name;
    LANGID id;
};
// The ids must equal the ones the resources are stored under. A LANGID is the sublanguage shifted
// left by ten bits plus the primary language: 0x0007 has sublanguage 0, while 0x0409 is 1 and 9,
// and 0x0804 is 2 and 4.
const Language kLanguages[] = {{"English", 0x0409},  {"German", 0x0007},
                               {"French", 0x000C},   {"Spanish", 0x000A},
                               {"Japanese", 0x0011}, {"Simplified Chinese", 0x0804}};

struct Clipped {
    std::string what;
};

// FALSE leaves each message to the dialog manager's default handling, so the dialog is laid out
// and given its font but runs no program logic.
INT_PTR CALLBACK Inert(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// The dialog of exactly that language (RT_DIALOG, 5), hidden; null without
// one.
HWND MakeDialog(HMODULE module, UINT id, LANGID language) {
    const HRSRC found =
        FindResourceExW(module, MAKEINTRESOURCEW(5), MAKEINTRESOURCEW(id), language);
    if (found == nullptr) {
        return nullptr;
    }
    const auto* dialog = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(module, found)));
    // The caller owns the window and ends it with DestroyWindow. It has no parent.
    return CreateDialogIndirectParamW(module, dialog, nullptr, &Inert, 0);
}

// A string of exactly that language's table (RT_STRING, 6).
std::wstring StringIn(HMODULE module, UINT id, LANGID language) {
    // String tables are stored in blocks of 16, numbered from 1. Id 200 lies in block 200 / 16 + 1
    // = 13, at place 200 % 16 = 8.
    const HRSRC found =
        FindResourceExW(module, MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(id / 16 + 1), language);
    if (found == nullptr) {
        return {};
    }
    const auto* entry = static_cast<const WCHAR*>(LockResource(LoadResource(module, found)));
    // Each entry is a length word followed by that many characters, with no terminator. An empty
    // entry is a single zero word, so a step is one word plus the length; the block can't be
    // indexed directly.
    for (UINT i = 0; i < id % 16; ++i) {
        entry += 1 + *entry;
    }
    return std::wstring(entry + 1, *entry);
}

// Replaces the first "%1" only. A pattern without one comes back unchanged, so an empty pattern
// stays empty.
std::wstring Filled(std::wstring pattern, const std::wstring& argument) {
    const size_t at = pattern.find(L"%1");
    return at == std::wstring::npos ? pattern : pattern.replace(at, 2, argument);
}

std::wstring Filled2(const std::wstring& pattern, const std::wstring& first,
                     const std::wstring& second) {
    // "%2" is looked for after "%1" has been filled, so `first` must not contain "%2" itself.
    std::wstring text = Filled(pattern, first);
    const size_t at = text.find(L"%2");
    return at == std::wstring::npos ? text : text.replace(at, 2, second);
}

std::wstring TextOf(HWND window) {
    // One more than the reported length, for the terminating null. Returning data() then ends the
    // string at that null.
    std::vector<wchar_t> text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1);
    GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    return text.data();
}

// The rectangle `text` takes in the control's font: one line, or wrapped
// to `wrapWidth`.
RECT Measured(HWND control, const std::wstring& text, UINT flags, int wrapWidth) {
    HDC dc = GetDC(control);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    // The device context starts with a font of its own, so the control's font has to be selected
    // before measuring. It still belongs to the control: the old font is put back before the
    // release, and nothing is deleted.
    const HGDIOBJ old = SelectObject(dc, font);
    RECT rect = {0, 0, wrapWidth, 0};
    // DT_CALCRECT draws nothing and only adjusts the rectangle. With DT_SINGLELINE the right edge
    // moves out to the line's width, so a `wrapWidth` of 0 will do. With DT_WORDBREAK the bottom
    // grows line by line, and the right edge goes past `wrapWidth` only when a single word is
    // wider.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, flags | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return rect;
}

// Adds a tenth in whole pixels, rounded up: 100 becomes 110, 101 becomes 101 + 110 / 10 = 112, and
// 0 stays 0.
int Spared(int needed) {
    return needed + (needed + 9) / 10;
}

// What of the control's text doesn't fit, or "".
std::string ClipOf(HWND control, const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    RECT client = {};
    GetClientRect(control, &client);
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    const std::string name = ClassOf(control);
    // Unless the static has SS_NOPREFIX, an "&" marks the next letter for underlining and takes no
    // width. Measuring must follow the control's own style, or a text with "&" gets the wrong
    // width.
    const UINT prefix = name == "Static" && (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
    int needed = 0;
    int available = client.right;
    if (name == "Static") {
        if ((style & SS_TYPEMASK) == SS_ICON) {
            return {};
        }
        // Wrapped a tenth narrower than the control, it must still fit.
        const int room = client.right - client.right / 11;
        // `room` drops an eleventh of the width, which is a tenth of what is left: 220 pixels
        // leave 200, and 200 plus its tenth is 220 again. The width is checked too, because a word
        // longer than `room` can't wrap and sticks out sideways.
        const RECT wrapped = Measured(control, text, DT_WORDBREAK | prefix, room);
        if (wrapped.bottom > client.bottom || wrapped.right > room) {
            return "its text takes " + std::to_string(wrapped.right) + " x " +
                   std::to_string(wrapped.bottom) + " of " + std::to_string(room) + " x " +
                   std::to_string(client.bottom);
        }
        return {};
    }
    if (name != "Button") {
        return {};  // edit boxes and lists hold what the user types or picks
    }
    // Buttons are measured without DT_NOPREFIX, so the "&" before an access key adds no width.
    const RECT line = Measured(control, text, DT_SINGLELINE, 0);
    // The spared text width gets a fixed addition for each kind of button. A line of 100 pixels
    // needs 110 + 16 = 126 in a group box and 110 + 8 = 118 in the default case; check boxes and
    // radio buttons also add the width of a check mark.
    switch (style & BS_TYPEMASK) {
        case BS_GROUPBOX:
            needed = Spared(line.right) + 16;
            break;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            needed = Spared(line.right) + GetSystemMetrics(SM_CXMENUCHECK) + 6;
            break;
        default:
            needed = Spared(line.right) + 8;
            break;
    }
    if (needed > available) {
        return "its text needs " + std::to_string(needed) + " pixels of " +
               std::to_string(available);
    }
    return {};
}

bool IsGroupBox(HWND control) {
    return ClassOf(control) == "Button" &&
           (GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

// Every control whose text doesn't fit, and every pair that overlaps.
std::vector<std::string> Misfits(HWND dialog) {
    std::vector<std::string> misfits;
    const std::vector<HWND> controls = ChildWindows(dialog);
    for (HWND control : controls) {
        const std::wstring text = TextOf(control);
        if (const std::string clip = ClipOf(control, text); !clip.empty()) {
            // APlantedTextTooLongForItsControlIsCaught relies on this message beginning with
            // "control " and the id.
            misfits.push_back("control " + std::to_string(GetDlgCtrlID(control)) + " \"" +
                              Utf8FromWide(text) + "\": " + clip);
        }
    }
    // `j` starts after `i`, so each pair is compared once and no control with itself.
    for (size_t i = 0; i < controls.size(); ++i) {
        for (size_t j = i + 1; j < controls.size(); ++j) {
            RECT a = {};
            RECT b = {};
            RECT both = {};
            GetWindowRect(controls[i], &a);
            GetWindowRect(controls[j], &b);
            // IntersectRect reports only a shared area, so controls whose edges merely touch pass.
            // Both rectangles are in screen coordinates and can be compared directly.
            if (!IsGroupBox(controls[i]) && !IsGroupBox(controls[j]) &&
                IntersectRect(&both, &a, &b)) {
                misfits.push_back("controls " + std::to_string(GetDlgCtrlID(controls[i])) +
                                  " and " + std::to_string(GetDlgCtrlID(controls[j])) + " overlap");
            }
        }
    }
    return misfits;
}

// The texts the settings window's line below the name can show.
std::vector<std::wstring> NextNameTexts(HMODULE module, LANGID language) {
    const auto s = [&](UINT id) { return StringIn(module, id, language); };
    const std::wstring cantName = s(IDS_NAME_CANT_NAME);
    return {Filled(s(IDS_NEXT_SNAPSHOT), L"Snapshot 2026-12-17 12-00-01.jpg"),
            s(IDS_CHOOSE_A_FOLDER),
            Filled(s(IDS_FOLDER_NOT_FULL), L"D:snaps"),
            s(IDS_QUALITY_RANGE),
            Filled(cantName, Filled(s(IDS_NAME_NO_FIELD), L"%y")),
            Filled(cantName, s(IDS_NAME_CONTROL)),
            Filled(cantName, Filled(s(IDS_NAME_FORBIDDEN), L":")),
            Filled(cantName, s(IDS_NAME_EMPTY)),
            Filled(cantName, s(IDS_NAME_DOT_OR_SPACE)),
            Filled(cantName, Filled(s(IDS_NAME_DEVICE), L"CON")),
            Filled(cantName, Filled2(s(IDS_NAME_TOO_LONG), L"300", L"228")),
            Filled(s(IDS_FOLDER_CANT_BE_USED), Filled(s(IDS_NAME_DEVICE), L"COM1")),
            Filled(s(IDS_FOLDER_CANT_BE_USED), s(IDS_NAME_DOT_OR_SPACE)),
            Filled2(s(IDS_FOLDER_TOO_LONG), L"300", L"247"),
            Filled2(s(IDS_PATH_TOO_LONG), L"300", L"259")};
}

class Fit : public ::testing::Test {
protected:
    void SetUp() override {
        const char* dpi = std::getenv("KELVARO_EXPECT_DPI");
        HDC screen = GetDC(nullptr);
        const int measured = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        // A fatal failure in SetUp keeps the test body from running, so nothing is measured at the
        // wrong DPI. Without the variable, 96 is expected.
        ASSERT_EQ(measured, dpi != nullptr ? std::atoi(dpi) : 96) << "the screen's DPI";
    }
};

}  // namespace

TEST_F(Fit, TheAboutBoxHoldsItsTextsInEveryLanguage) {
    const ProgramResources viewer("KELVARO_EXE");
    ASSERT_NE(viewer.Get(), nullptr);
    for (const Language& language : kLanguages) {
        const HWND dialog = MakeDialog(viewer.Get(), kAboutBox, language.id);
        ASSERT_NE(dialog, nullptr) << "no About box in " << language.name;
        // Comparing with an empty list makes a failure print the misfits themselves. The check
        // isn't fatal, so the remaining languages are still measured.
        EXPECT_EQ(Misfits(dialog), std::vector<std::string>{}) << language.name;
        DestroyWindow(dialog);
    }
}

TEST_F(Fit, TheSettingsWindowHoldsItsTextsInEveryLanguage) {
    const ProgramResources autosave("KELVARO_AUTOSAVE");
    ASSERT_NE(autosave.Get(), nullptr);
    for (const Language& language : kLanguages) {
        const HWND dialog = MakeDialog(autosave.Get(), kSettingsWindow, language.id);
        ASSERT_NE(dialog, nullptr) << "no settings window in " << language.name;
        EXPECT_EQ(Misfits(dialog), std::vector<std::string>{}) << language.name;
        const HWND next = GetDlgItem(dialog, IDC_SETTINGS_NEXT_NAME);
        // Misfits above saw the line only with its text from the template. Here each other text is
        // tried on the same control.
        for (const std::wstring& text : NextNameTexts(autosave.Get(), language.id)) {
            ASSERT_FALSE(text.empty()) << language.name << ": a text is missing";
            SetWindowTextW(next, text.c_str());
            EXPECT_EQ(ClipOf(next, text), "") << language.name << ": " << Utf8FromWide(text);
        }
        DestroyWindow(dialog);
    }
}

// The longest reasons with the longest arguments a user types: each shows
// whole, its argument cut in the middle.
TEST_F(Fit, TheSettingsWindowShowsTheLongestReasonsWholeWithLongArguments) {
    const ProgramResources autosave("KELVARO_AUTOSAVE");
    ASSERT_NE(autosave.Get(), nullptr);
    // The arguments are 90, 4 + 200 = 204 and 3 + 240 + 1 + 40 = 284 characters long.
    const std::string relative(90, 'r');
    const std::string device = "NUL." + std::string(200, 'x');
    const std::string deep = "C:\\" + std::string(240, 'd') + "\\" + std::string(40, 'e');
    for (const Language& language : kLanguages) {
        const HWND dialog = MakeDialog(autosave.Get(), kSettingsWindow, language.id);
        ASSERT_NE(dialog, nullptr) << language.name;
        const HWND next = GetDlgItem(dialog, IDC_SETTINGS_NEXT_NAME);
        const auto s = [&](UINT id) { return StringIn(autosave.Get(), id, language.id); };
        // Each reason is kept as a function of its argument, not as a finished sentence, so the
        // sentence can be built again around a shortened argument. The lambdas refer to `s` and
        // `language`, so they are good only within this round of the loop.
        const struct {
            std::function<std::wstring(const std::string&)> words;
            std::string argument;
        } reasons[] = {
            {[&](const std::string& a) { return Filled(s(IDS_FOLDER_NOT_FULL), WideFromUtf8(a)); },
             relative},
            {[&](const std::string& a) {
                 return Filled(s(IDS_NAME_CANT_NAME), Filled(s(IDS_NAME_DEVICE), WideFromUtf8(a)));
             },
             device},
            {[&](const std::string& a) {
                 return Filled(s(IDS_FOLDER_CANT_BE_USED),
                               Filled(s(IDS_NAME_DEVICE), WideFromUtf8(a)));
             },
             device},
            {[&](const std::string& a) { return Filled(s(IDS_FOLDER_NOT_FULL), WideFromUtf8(a)); },
             deep},
        };
        for (const auto& reason : reasons) {
            const std::wstring text = FitArgument(next, reason.words, reason.argument);
            SetWindowTextW(next, text.c_str());
            EXPECT_EQ(ClipOf(next, text), "") << language.name << ": " << Utf8FromWide(text);
        }
        DestroyWindow(dialog);
    }
}

// The measure itself: a text planted in a control too narrow for it fails.
TEST_F(Fit, APlantedTextTooLongForItsControlIsCaught) {
    const ProgramResources autosave("KELVARO_AUTOSAVE");
    const HWND dialog = MakeDialog(autosave.Get(), kSettingsWindow, 0x0007);
    ASSERT_NE(dialog, nullptr);
    SetWindowTextW(GetDlgItem(dialog, IDC_SETTINGS_ALSO_SHOW),
                   L"Jeden einzelnen Schnappschuss zusätzlich und jedes Mal sofort auch im "
                   L"großen Kelvaro-Betrachterfenster anzeigen lassen");
    const std::vector<std::string> misfits = Misfits(dialog);
    // Exactly one misfit: the new text leaves the control's rectangle as it was, so no overlap can
    // arise, and the other German texts must still fit. The check is fatal because the next line
    // reads the first element.
    ASSERT_EQ(misfits.size(), 1u);
    // rfind with position 0 can match only at the start, which makes this a test for the prefix.
    EXPECT_EQ(misfits[0].rfind("control " + std::to_string(IDC_SETTINGS_ALSO_SHOW), 0), 0u)
        << misfits[0];
    DestroyWindow(dialog);
}
