#include "SettingsDialog.h"

#include <objbase.h>
#include <shobjidl.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "AutosaveStrings.h"
#include "FittedText.h"
#include "LocalClock.h"
#include "SettingsBinding.h"
#include "SettingsDialogIds.h"
#include "SettingsForm.h"
#include "base/win32/ComPointer.h"
#include "base/win32/Handles.h"
#include "base/win32/ResourceString.h"
#include "base/win32/Theme.h"
#include "base/win32/WideText.h"
#include "framework/Dialog.h"
#include "program/MessageLog.h"

namespace {

using Reason = SettingRefusal::Reason;

// Posted after a change of scale, once the system has rescaled the window.
constexpr UINT kRefitMessage = WM_APP + 1;

// The list box's words for each choice's text.
const struct {
    const char* choice;
    UINT words;
} kChoiceWords[] = {{"png", IDS_FORMAT_PNG}, {"jpg", IDS_FORMAT_JPEG}, {"bmp", IDS_FORMAT_BMP}};

// The window's words for a problem of its controls, in the user's language.
std::string ProblemWords(const FormProblem& problem) {
    if (!problem.refusal) {
        return ResourceString(IDS_CHOOSE_A_FOLDER);
    }
    const SettingRefusal& refusal = *problem.refusal;
    // A name's refusal, as the folder's or the name pattern's.
    const auto named = [&problem](const std::string& words) {
        return ResourceText(
            problem.setting == Setting::Folder ? IDS_FOLDER_CANT_BE_USED : IDS_NAME_CANT_NAME,
            {words});
    };
    switch (refusal.reason) {
        case Reason::kFolderNotFullPath:
            return ResourceText(IDS_FOLDER_NOT_FULL, refusal.arguments);
        case Reason::kFolderTooLong:
            return ResourceText(IDS_FOLDER_TOO_LONG, refusal.arguments);
        case Reason::kPathTooLong:
            return ResourceText(IDS_PATH_TOO_LONG, refusal.arguments);
        case Reason::kQualityNotANumber:
        case Reason::kQualityOutOfRange:
            return ResourceString(IDS_QUALITY_RANGE);
        case Reason::kNameNoField:
            return named(ResourceText(IDS_NAME_NO_FIELD, refusal.arguments));
        case Reason::kNameControlCharacter:
            return named(ResourceString(IDS_NAME_CONTROL));
        case Reason::kNameForbiddenCharacter:
            return named(ResourceText(IDS_NAME_FORBIDDEN, refusal.arguments));
        case Reason::kNameEmpty:
            return named(ResourceString(IDS_NAME_EMPTY));
        case Reason::kNameEndsInDotOrSpace:
            return named(ResourceString(IDS_NAME_DOT_OR_SPACE));
        case Reason::kNameDeviceName:
            return named(ResourceText(IDS_NAME_DEVICE, refusal.arguments));
        case Reason::kNameTooLong:
            return named(ResourceText(IDS_NAME_TOO_LONG, refusal.arguments));
        case Reason::kNameLeavesFolder:
            return named(ResourceText(IDS_NAME_LEAVES_FOLDER, refusal.arguments));
        // The window's controls give none of these: a list box's format, a
        // check box's switch, no stored value, no policy's folder.
        case Reason::kFormatUnknown:
        case Reason::kSwitchNotZeroOrOne:
        case Reason::kSwitchNotOnOrOff:
        case Reason::kFolderVariableNotSet:
        case Reason::kFolderRefusedByWindows:
        case Reason::kStoredAsAnotherKind:
            return {};
    }
    return {};
}

std::string ItemText(HWND dialog, int id) {
    const HWND item = GetDlgItem(dialog, id);
    std::vector<wchar_t> text(static_cast<size_t>(GetWindowTextLengthW(item)) + 1);
    GetWindowTextW(item, text.data(), static_cast<int>(text.size()));
    return Utf8FromWide(text.data());
}

void SetItemText(HWND dialog, int id, const std::string& text) {
    SetDlgItemTextW(dialog, id, WideFromUtf8(text).c_str());
}

// The settings window's controls, as the rows' binding sees them.
class DialogControls : public FormControls {
public:
    explicit DialogControls(HWND dialog) : m_dialog(dialog) {}

    std::string Text(int id) const override { return ItemText(m_dialog, id); }
    void SetText(int id, const std::string& text) override { SetItemText(m_dialog, id, text); }
    bool Checked(int id) const override { return IsDlgButtonChecked(m_dialog, id) == BST_CHECKED; }
    void SetChecked(int id, bool checked) override {
        CheckDlgButton(m_dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
    }
    void AddChoice(int id, const std::string& choice) override {
        std::string words = choice;
        for (const auto& known : kChoiceWords) {
            if (choice == known.choice) {
                words = ResourceString(known.words);
            }
        }
        SendDlgItemMessageW(m_dialog, id, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(WideFromUtf8(words).c_str()));
        m_choices[id].push_back(choice);
    }
    void Choose(int id, const std::string& choice) override {
        const std::vector<std::string>& choices = m_choices[id];
        const auto found = std::find(choices.begin(), choices.end(), choice);
        if (found != choices.end()) {
            SendDlgItemMessageW(m_dialog, id, CB_SETCURSEL,
                                static_cast<WPARAM>(found - choices.begin()), 0);
        }
    }
    std::string Chosen(int id) const override {
        const LRESULT chosen = SendDlgItemMessageW(m_dialog, id, CB_GETCURSEL, 0, 0);
        const auto choices = m_choices.find(id);
        if (chosen < 0 || choices == m_choices.end() ||
            static_cast<size_t>(chosen) >= choices->second.size()) {
            return {};
        }
        return choices->second[static_cast<size_t>(chosen)];
    }
    void Enable(int id, bool enabled) override {
        EnableWindow(GetDlgItem(m_dialog, id), enabled ? TRUE : FALSE);
    }

private:
    HWND m_dialog;
    std::map<int, std::vector<std::string>> m_choices;
};

// The folder the user picks, starting at `start`; nothing on Cancel.
std::optional<std::string> PickFolder(HWND ownerWindow, const std::string& start) {
    const ComScope com;
    ComPointer<IFileOpenDialog> picker;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(picker.Put())))) {
        return std::nullopt;
    }
    FILEOPENDIALOGOPTIONS options = 0;
    picker->GetOptions(&options);
    picker->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);
    picker->SetTitle(WideFromUtf8(ResourceString(IDS_PICK_FOLDER_TITLE)).c_str());
    ComPointer<IShellItem> folder;
    if (SUCCEEDED(SHCreateItemFromParsingName(WideFromUtf8(start).c_str(), nullptr,
                                              IID_PPV_ARGS(folder.Put())))) {
        picker->SetFolder(folder.Get());
    }
    if (picker->Show(ownerWindow) != S_OK) {
        return std::nullopt;
    }
    ComPointer<IShellItem> picked;
    UniqueCoTaskText path;
    if (FAILED(picker->GetResult(picked.Put())) ||
        FAILED(picked->GetDisplayName(SIGDN_FILESYSPATH, &path.Put()))) {
        return std::nullopt;
    }
    return Utf8FromWide(path.Get());
}

class SettingsDialog : public CDialog {
public:
    SettingsDialog(HWND ownerWindow, const AutosaveSettings& current, const PolicySet& setByPolicy,
                   MessageLog& log)
        : CDialog(IDD_AUTOSAVE_SETTINGS, ownerWindow),
          m_current(current),
          m_setByPolicy(setByPolicy),
          m_log(log) {}

    std::optional<AutosaveSettings> Ask() { return DoModal() == IDOK ? m_chosen : std::nullopt; }

private:
    BOOL OnInitDialog() override {
        m_controls.emplace(m_hWnd);
        SetWindowTextW(m_hWnd, SettingsTitle().c_str());
        FollowTheme();
        SendDlgItemMessageW(m_hWnd, IDC_SETTINGS_QUALITY, EM_SETLIMITTEXT, 3, 0);
        FillForm(*m_controls, m_current);
        ShowWindow(GetDlgItem(m_hWnd, IDC_SETTINGS_POLICY),
                   m_setByPolicy.Empty() ? SW_HIDE : SW_SHOW);
        Check();
        SetForegroundWindow(m_hWnd);
        return TRUE;
    }

    BOOL OnCommand(int id, int notification) override {
        switch (id) {
            case IDOK:
                if (Check()) {
                    EndDialog(IDOK);
                }
                return TRUE;
            case IDCANCEL:
                EndDialog(IDCANCEL);
                return TRUE;
            case IDC_SETTINGS_BROWSE:
                Browse();
                return TRUE;
        }
        // A control whose text or choice changed, checked as it stands.
        if (notification == EN_CHANGE || notification == CBN_SELCHANGE ||
            notification == BN_CLICKED) {
            if (RowOfControl(id) != nullptr) {
                Check();
                return TRUE;
            }
        }
        return FALSE;
    }

    // A change of the apps' theme, or of the monitor's scale: under
    // per-monitor awareness the system scales the dialog's fonts and
    // controls itself, and the reason is fitted again in the new font.
    BOOL OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SETTINGCHANGE && IsThemeChange(m_hWnd, wParam, lParam)) {
            FollowTheme();
        } else if (message == kDpiChangedMessage && m_controls) {
            PostMessageW(m_hWnd, kRefitMessage, 0, 0);
        } else if (message == kRefitMessage && m_controls) {
            Check();
            return TRUE;
        }
        return FALSE;
    }

    // The dialog's own colours stay the system's: a themed check box, radio
    // button and push button draw their text in the theme's colour
    // whatever WM_CTLCOLORBTN answers, so only some controls could follow
    // a dark theme, and a half-dark window is worse than a light one.
    void FollowTheme() {
        const HRESULT answered = FollowAppsTheme(m_hWnd);
        if (AppsUseDarkTheme()) {
            char text[16];
            std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(answered));
            m_log.Line(std::string("the settings window's title bar is dark, as the apps' theme "
                                   "(DWM answered ") +
                       text + ")");
        }
    }

    void Browse() {
        if (const std::optional<std::string> folder =
                PickFolder(m_hWnd, ItemText(m_hWnd, IDC_SETTINGS_FOLDER))) {
            SetItemText(m_hWnd, IDC_SETTINGS_FOLDER, *folder);
        }
    }

    // The problem in words that show whole below the fields: its argument
    // cut in the middle where it is too long.
    std::wstring FittedProblem(FormProblem problem) const {
        const HWND line = GetDlgItem(m_hWnd, IDC_SETTINGS_NEXT_NAME);
        if (!problem.refusal || problem.refusal->arguments.empty()) {
            return WideFromUtf8(ProblemWords(problem));
        }
        const std::string argument = problem.refusal->arguments[0];
        return FitArgument(
            line,
            [&problem](const std::string& shown) {
                problem.refusal->arguments[0] = shown;
                return WideFromUtf8(ProblemWords(problem));
            },
            argument);
    }

    // Shows the next name or what can't be used, and enables OK when the
    // controls can be used; true then, with the choice in hand.
    bool Check() {
        const SettingTexts texts = ReadForm(*m_controls);
        EnableControls(*m_controls, texts, m_setByPolicy);
        const SettingsFormCheck check = CheckSettingsForm(texts, LocalTimeNow());
        SetDlgItemTextW(
            m_hWnd, IDC_SETTINGS_NEXT_NAME,
            check.settings ? WideFromUtf8(ResourceText(IDS_NEXT_SNAPSHOT, {check.nextName})).c_str()
                           : FittedProblem(*check.problem).c_str());
        EnableWindow(GetDlgItem(m_hWnd, IDOK), check.settings.has_value());
        m_chosen = check.settings;
        return m_chosen.has_value();
    }

    const AutosaveSettings m_current;
    const PolicySet m_setByPolicy;
    MessageLog& m_log;
    std::optional<DialogControls> m_controls;
    std::optional<AutosaveSettings> m_chosen;
};

}  // namespace

std::optional<AutosaveSettings> AskSettings(HWND ownerWindow, const AutosaveSettings& current,
                                            const PolicySet& setByPolicy, MessageLog& log) {
    return SettingsDialog(ownerWindow, current, setByPolicy, log).Ask();
}

std::wstring SettingsTitle() {
    return WideFromUtf8(ResourceString(IDS_SETTINGS_TITLE));
}
