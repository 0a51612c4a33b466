#include "Autostart.h"

#include <windows.h>

#include <shellapi.h>

#include <vector>

#include "AutosaveCommandLine.h"
#include "KnownFolders.h"
#include "SettingsStore.h"
#include "UserKeys.h"
#include "base/Win32Handles.h"
#include "base/Win32Text.h"
#include "program/ToolCommandLine.h"

namespace {

// Whether a text value is there. RegGetValue refuses to look for an
// expandable text without RRF_NOEXPAND (ERROR_INVALID_PARAMETER), which once
// made every user's own Run value look missing.
bool HasValue(HKEY root, const char* key, const char* name) {
    return RegGetValueA(root, key, name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                        nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// One argument quoted for a Windows command line, so that the program's
// argument parsing gives it back unchanged (backslashes before a quote
// doubled, quotes escaped).
std::wstring QuotedArgument(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count double before a quote, literal elsewhere.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

// The words of a command line, as the program's own arguments would be.
std::vector<std::string> CommandLineWords(const std::wstring& line) {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(line.c_str(), &count);
    std::vector<std::string> split;
    for (int i = 0; words != nullptr && i < count; ++i) {
        split.push_back(Utf8FromWide(words[i]));
    }
    LocalFree(words);
    return split;
}

}  // namespace

bool KeepingEverySnapshot() {
    return HasValue(HKEY_CURRENT_USER, kUserRunKey, kUserRunValue) ||
           (HasValue(HKEY_LOCAL_MACHINE, kMachineRunKey, kUserRunValue) && !AutosaveOptedOut());
}

bool AutosaveOptedOut() {
    DWORD value = 0;
    DWORD size = sizeof value;
    return RegGetValueA(HKEY_CURRENT_USER, kUserSettingsKey, kOptOutValue, RRF_RT_REG_DWORD,
                        nullptr, &value, &size) == ERROR_SUCCESS &&
           value != 0;
}

std::string TurnAutostartOn(const std::wstring& commandLine) {
    UniqueHkey run;
    LONG result = CreateUserKey(kUserRunKey, KEY_SET_VALUE, run);
    if (result == ERROR_SUCCESS) {
        const std::wstring name = WideFromUtf8(kUserRunValue);
        result = RegSetValueExW(run.Get(), name.c_str(), 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(commandLine.c_str()),
                                static_cast<DWORD>((commandLine.size() + 1) * sizeof(wchar_t)));
    }
    if (result != ERROR_SUCCESS) {
        return UserKeyRefusal(
            std::string("write the Run value HKCU\\") + kUserRunKey + "\\" + kUserRunValue, result);
    }
    UniqueHkey settings;
    result = CreateUserKey(kUserSettingsKey, KEY_SET_VALUE, settings);
    if (result == ERROR_SUCCESS) {
        result = RegDeleteValueA(settings.Get(), kOptOutValue);
    }
    if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) {
        return UserKeyRefusal(std::string("clear HKCU\\") + kUserSettingsKey + "\\" + kOptOutValue,
                              result);
    }
    return {};
}

std::string TurnAutostartOff() {
    UniqueHkey settings;
    LONG result = CreateUserKey(kUserSettingsKey, KEY_SET_VALUE, settings);
    if (result == ERROR_SUCCESS) {
        const DWORD off = 1;
        result = RegSetValueExA(settings.Get(), kOptOutValue, 0, REG_DWORD,
                                reinterpret_cast<const BYTE*>(&off), sizeof off);
    }
    if (result != ERROR_SUCCESS) {
        return UserKeyRefusal(std::string("write HKCU\\") + kUserSettingsKey + "\\" + kOptOutValue,
                              result);
    }
    UniqueHkey run;
    result = CreateUserKey(kUserRunKey, KEY_SET_VALUE, run);
    if (result == ERROR_SUCCESS) {
        result = RegDeleteValueA(run.Get(), kUserRunValue);
    }
    if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) {
        return UserKeyRefusal(
            std::string("remove the Run value HKCU\\") + kUserRunKey + "\\" + kUserRunValue,
            result);
    }
    return {};
}

std::wstring RunCommandLine() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return QuotedArgument(self);
}

std::string AdoptRunValueOptions(SettingsStore& store) {
    const std::optional<std::string> run = UserTextValue(kUserRunKey, kUserRunValue);
    if (!run) {
        return {};
    }
    std::vector<std::string> words = CommandLineWords(WideFromUtf8(*run));
    if (words.size() <= 1) {
        return {};
    }
    // The folder resolved as the logon's start of that value resolved it.
    ToolCommandLine line("kelvaro-autosave", kAutosaveUsage);
    AutosaveCommand given;
    DefineAutosaveOptions(line, given, &AbsoluteFolder);
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    std::string done;
    if (line.Parse(static_cast<int>(argv.size()), argv.data()).has_value()) {
        done = "the options of this user's Run value can't be read, and are dropped";
    } else {
        std::vector<std::string> ignored;
        AutosaveSettings settings = WithGiven(ReadSettings(store, ignored), given);
        // The value is written again below, bare.
        if (const std::string notStored = StoreSettings(store, settings, settings.keep);
            !notStored.empty()) {
            return "the options of this user's Run value are kept there: " + notStored;
        }
        done = "the options of this user's Run value are now the settings (" +
               DescribeSaving(settings,
                              settings.folder.empty() ? "the default folder" : settings.folder) +
               ")";
    }
    const std::string notWritten = TurnAutostartOn(RunCommandLine());
    return notWritten.empty() ? done + "; the Run value starts the program bare"
                              : done + "; " + notWritten;
}
