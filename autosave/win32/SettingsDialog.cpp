#include "SettingsDialog.h"

#include <objbase.h>
#include <shobjidl.h>

#include <vector>

#include "AutosaveStrings.h"
#include "FittedText.h"
#include "LocalClock.h"
#include "SettingsDialogIds.h"
#include "SettingsForm.h"
#include "SettingsTable.h"
#include "base/win32/ComPointer.h"
#include "base/win32/ResourceString.h"
#include "base/win32/WideText.h"
#include "framework/Dialog.h"
#include "framework/Window.h"

namespace {

// The format box's entries, in its order.
constexpr ImageFileFormat kFormats[] = {ImageFileFormat::png, ImageFileFormat::jpg,
                                        ImageFileFormat::bmp};
constexpr UINT kFormatNames[] = {IDS_FORMAT_PNG, IDS_FORMAT_JPEG, IDS_FORMAT_BMP};

// Why a name pattern can't name files, in the user's language.
std::string NameWords(const SettingRefusal& refusal) {
    using Reason = SettingRefusal::Reason;
    switch (refusal.reason) {
        case Reason::kNameNoField:
            return ResourceText(IDS_NAME_NO_FIELD, refusal.arguments);
        case Reason::kNameControlCharacter:
            return ResourceString(IDS_NAME_CONTROL);
        case Reason::kNameForbiddenCharacter:
            return ResourceText(IDS_NAME_FORBIDDEN, refusal.arguments);
        case Reason::kNameEmpty:
            return ResourceString(IDS_NAME_EMPTY);
        case Reason::kNameEndsInDotOrSpace:
            return ResourceString(IDS_NAME_DOT_OR_SPACE);
        case Reason::kNameDeviceName:
            return ResourceText(IDS_NAME_DEVICE, refusal.arguments);
        case Reason::kNameTooLong:
            return ResourceText(IDS_NAME_TOO_LONG, refusal.arguments);
        default:
            return NamePatternWords(refusal);
    }
}

// Why the folder can't be used, in the user's language.
std::string FolderWords(const SettingRefusal& refusal) {
    using Reason = SettingRefusal::Reason;
    switch (refusal.reason) {
        case Reason::kFolderNotFullPath:
            return ResourceText(IDS_FOLDER_NOT_FULL, refusal.arguments);
        case Reason::kFolderTooLong:
            return ResourceText(IDS_FOLDER_TOO_LONG, refusal.arguments);
        default:
            return ResourceText(IDS_FOLDER_CANT_BE_USED, {NameWords(refusal)});
    }
}

// The fields' problem, in the user's language.
std::string ProblemWords(const FormProblem& problem) {
    switch (problem.field) {
        case FormProblem::Field::kFolder:
            return problem.refusal ? FolderWords(*problem.refusal)
                                   : ResourceString(IDS_CHOOSE_A_FOLDER);
        case FormProblem::Field::kNamePattern:
            if (problem.refusal->reason == SettingRefusal::Reason::kPathTooLong) {
                return ResourceText(IDS_PATH_TOO_LONG, problem.refusal->arguments);
            }
            return ResourceText(IDS_NAME_CANT_NAME, {NameWords(*problem.refusal)});
        case FormProblem::Field::kQuality:
            return ResourceString(IDS_QUALITY_RANGE);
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
    wchar_t* path = nullptr;
    if (FAILED(picker->GetResult(picked.Put())) ||
        FAILED(picked->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
        return std::nullopt;
    }
    const std::string chosen = Utf8FromWide(path);
    CoTaskMemFree(path);
    return chosen;
}

// The controls of each setting, which a policy's value disables.
struct SettingControls {
    const char* setting;
    int controls[2];
};
const SettingControls kSettingControls[] = {
    {kKeepSetting, {IDC_SETTINGS_KEEP, 0}},
    {kFolderSetting, {IDC_SETTINGS_FOLDER, IDC_SETTINGS_BROWSE}},
    {kFormatSetting, {IDC_SETTINGS_FORMAT, 0}},
    {kQualitySetting, {IDC_SETTINGS_QUALITY, IDC_SETTINGS_QUALITY_LABEL}},
    {kNamePatternSetting, {IDC_SETTINGS_NAME, 0}},
    {kFailuresOnlySetting, {IDC_SETTINGS_NOTIFY_ALL, IDC_SETTINGS_NOTIFY_FAILURES}},
    {kAlsoShowSetting, {IDC_SETTINGS_ALSO_SHOW, 0}},
    {kCopySetting, {IDC_SETTINGS_COPY, 0}},
};

class SettingsDialog {
public:
    SettingsDialog(const AutosaveSettings& current, const PolicySet& setByPolicy)
        : m_current(current), m_setByPolicy(setByPolicy) {}

    std::optional<AutosaveSettings> Ask(HWND ownerWindow) {
        const INT_PTR ended =
            DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_AUTOSAVE_SETTINGS),
                            ownerWindow, &SettingsDialog::Proc, reinterpret_cast<LPARAM>(this));
        if (ended == -1) {
            LogWin32Failure("DialogBoxParamW (the settings window)", GetLastError());
        }
        return ended == IDOK ? m_chosen : std::nullopt;
    }

private:
    static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_INITDIALOG) {
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        }
        auto* self = reinterpret_cast<SettingsDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
        if (self == nullptr) {
            return FALSE;
        }
        switch (message) {
            case WM_INITDIALOG:
                self->m_dialog = dialog;
                SetWindowTextW(dialog, SettingsTitle().c_str());
                self->Fill();
                CenterOver(dialog, GetWindow(dialog, GW_OWNER));
                SetForegroundWindow(dialog);
                return TRUE;
            case WM_COMMAND:
                return self->OnCommand(LOWORD(wParam), HIWORD(wParam));
            default:
                return FALSE;
        }
    }

    void Fill() {
        const AutosaveSettings& options = m_current;
        CheckDlgButton(m_dialog, IDC_SETTINGS_KEEP, options.keep ? BST_CHECKED : BST_UNCHECKED);
        SetItemText(m_dialog, IDC_SETTINGS_FOLDER, options.folder);
        const HWND formats = GetDlgItem(m_dialog, IDC_SETTINGS_FORMAT);
        for (size_t i = 0; i < std::size(kFormats); ++i) {
            const std::wstring name = WideFromUtf8(ResourceString(kFormatNames[i]));
            SendMessageW(formats, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
            if (kFormats[i] == options.format) {
                SendMessageW(formats, CB_SETCURSEL, i, 0);
            }
        }
        SendDlgItemMessageW(m_dialog, IDC_SETTINGS_QUALITY, EM_SETLIMITTEXT, 3, 0);
        SetItemText(m_dialog, IDC_SETTINGS_QUALITY, std::to_string(options.quality));
        SetItemText(m_dialog, IDC_SETTINGS_NAME, options.name);
        CheckRadioButton(m_dialog, IDC_SETTINGS_NOTIFY_ALL, IDC_SETTINGS_NOTIFY_FAILURES,
                         options.quiet ? IDC_SETTINGS_NOTIFY_FAILURES : IDC_SETTINGS_NOTIFY_ALL);
        CheckDlgButton(m_dialog, IDC_SETTINGS_ALSO_SHOW,
                       options.alsoShow ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(m_dialog, IDC_SETTINGS_COPY, options.copy ? BST_CHECKED : BST_UNCHECKED);
        for (const SettingControls& setting : kSettingControls) {
            for (const int control : setting.controls) {
                if (control != 0 && m_setByPolicy.count(setting.setting) != 0) {
                    EnableWindow(GetDlgItem(m_dialog, control), FALSE);
                }
            }
        }
        ShowWindow(GetDlgItem(m_dialog, IDC_SETTINGS_POLICY),
                   m_setByPolicy.empty() ? SW_HIDE : SW_SHOW);
        Check();
    }

    INT_PTR OnCommand(int id, int notification) {
        switch (id) {
            case IDOK:
                if (Check()) {
                    EndDialog(m_dialog, IDOK);
                }
                return TRUE;
            case IDCANCEL:
                EndDialog(m_dialog, IDCANCEL);
                return TRUE;
            case IDC_SETTINGS_BROWSE:
                Browse();
                return TRUE;
            case IDC_SETTINGS_FOLDER:
            case IDC_SETTINGS_QUALITY:
            case IDC_SETTINGS_NAME:
                if (notification == EN_CHANGE) {
                    Check();
                }
                return TRUE;
            case IDC_SETTINGS_FORMAT:
                if (notification == CBN_SELCHANGE) {
                    Check();
                }
                return TRUE;
            default:
                return FALSE;
        }
    }

    void Browse() {
        if (const std::optional<std::string> folder =
                PickFolder(m_dialog, ItemText(m_dialog, IDC_SETTINGS_FOLDER))) {
            SetItemText(m_dialog, IDC_SETTINGS_FOLDER, *folder);
        }
    }

    SettingsFormFields Fields() const {
        SettingsFormFields fields;
        fields.folder = ItemText(m_dialog, IDC_SETTINGS_FOLDER);
        const LRESULT format =
            SendDlgItemMessageW(m_dialog, IDC_SETTINGS_FORMAT, CB_GETCURSEL, 0, 0);
        if (format >= 0 && static_cast<size_t>(format) < std::size(kFormats)) {
            fields.format = kFormats[format];
        }
        fields.quality = ItemText(m_dialog, IDC_SETTINGS_QUALITY);
        fields.namePattern = ItemText(m_dialog, IDC_SETTINGS_NAME);
        fields.failuresOnly =
            IsDlgButtonChecked(m_dialog, IDC_SETTINGS_NOTIFY_FAILURES) == BST_CHECKED;
        fields.alsoShow = IsDlgButtonChecked(m_dialog, IDC_SETTINGS_ALSO_SHOW) == BST_CHECKED;
        fields.keep = IsDlgButtonChecked(m_dialog, IDC_SETTINGS_KEEP) == BST_CHECKED;
        fields.copy = IsDlgButtonChecked(m_dialog, IDC_SETTINGS_COPY) == BST_CHECKED;
        return fields;
    }

    // The problem in words that show whole below the fields: its argument
    // cut in the middle where it is too long.
    std::wstring FittedProblem(FormProblem problem) const {
        const HWND line = GetDlgItem(m_dialog, IDC_SETTINGS_NEXT_NAME);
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
    // fields can be; true then, with the choice in hand.
    bool Check() {
        const SettingsFormFields fields = Fields();
        const bool jpeg = fields.format == ImageFileFormat::jpg;
        const bool quality = jpeg && m_setByPolicy.count(kQualitySetting) == 0;
        EnableWindow(GetDlgItem(m_dialog, IDC_SETTINGS_QUALITY_LABEL), quality);
        EnableWindow(GetDlgItem(m_dialog, IDC_SETTINGS_QUALITY), quality);
        const SettingsFormCheck check = CheckSettingsForm(fields, LocalTimeNow());
        SetDlgItemTextW(
            m_dialog, IDC_SETTINGS_NEXT_NAME,
            check.options ? WideFromUtf8(ResourceText(IDS_NEXT_SNAPSHOT, {check.nextName})).c_str()
                          : FittedProblem(*check.why).c_str());
        EnableWindow(GetDlgItem(m_dialog, IDOK), check.options.has_value());
        m_chosen = check.options;
        return m_chosen.has_value();
    }

    const AutosaveSettings m_current;
    const PolicySet m_setByPolicy;
    HWND m_dialog = nullptr;
    std::optional<AutosaveSettings> m_chosen;
};

}  // namespace

std::optional<AutosaveSettings> AskSettings(HWND ownerWindow, const AutosaveSettings& current,
                                            const PolicySet& setByPolicy) {
    return SettingsDialog(current, setByPolicy).Ask(ownerWindow);
}

std::wstring SettingsTitle() {
    return WideFromUtf8(ResourceString(IDS_SETTINGS_TITLE));
}
