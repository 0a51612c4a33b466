#include "Autostart.h"

#include <windows.h>

#include <cstdio>

#include "InstanceControl.h"
#include "base/SystemErrorText.h"
#include "base/Win32Handles.h"
#include "base/Win32Text.h"
#include "program/CommandLineConventions.h"

namespace {

std::string Refused(const std::string& what, LONG error) {
    return "cannot " + what + ": " + SystemErrorText(error) + " (system error " +
           std::to_string(error) + ")";
}

LONG OpenUserKey(const char* path, UniqueHkey& key) {
    return RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key.Put(), nullptr);
}

}  // namespace

bool AutosaveOptedOut() {
    DWORD value = 0;
    DWORD size = sizeof value;
    return RegGetValueA(HKEY_CURRENT_USER, kUserSettingsKey, kOptOutValue, RRF_RT_REG_DWORD,
                        nullptr, &value, &size) == ERROR_SUCCESS &&
           value != 0;
}

std::string TurnAutostartOn(const std::wstring& commandLine) {
    UniqueHkey run;
    LONG result = OpenUserKey(kUserRunKey, run);
    if (result == ERROR_SUCCESS) {
        const std::wstring name = WideFromUtf8(kUserRunValue);
        result = RegSetValueExW(run.Get(), name.c_str(), 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(commandLine.c_str()),
                                static_cast<DWORD>((commandLine.size() + 1) * sizeof(wchar_t)));
    }
    if (result != ERROR_SUCCESS) {
        return Refused(
            std::string("write the Run value HKCU\\") + kUserRunKey + "\\" + kUserRunValue, result);
    }
    UniqueHkey settings;
    result = OpenUserKey(kUserSettingsKey, settings);
    if (result == ERROR_SUCCESS) {
        result = RegDeleteValueA(settings.Get(), kOptOutValue);
    }
    if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) {
        return Refused(std::string("clear HKCU\\") + kUserSettingsKey + "\\" + kOptOutValue,
                       result);
    }
    return {};
}

std::string TurnAutostartOff() {
    UniqueHkey settings;
    LONG result = OpenUserKey(kUserSettingsKey, settings);
    if (result == ERROR_SUCCESS) {
        const DWORD off = 1;
        result = RegSetValueExA(settings.Get(), kOptOutValue, 0, REG_DWORD,
                                reinterpret_cast<const BYTE*>(&off), sizeof off);
    }
    if (result != ERROR_SUCCESS) {
        return Refused(std::string("write HKCU\\") + kUserSettingsKey + "\\" + kOptOutValue,
                       result);
    }
    UniqueHkey run;
    result = OpenUserKey(kUserRunKey, run);
    if (result == ERROR_SUCCESS) {
        result = RegDeleteValueA(run.Get(), kUserRunValue);
    }
    if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) {
        return Refused(
            std::string("remove the Run value HKCU\\") + kUserRunKey + "\\" + kUserRunValue,
            result);
    }
    return {};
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

std::wstring RunCommandLine(const AutosaveOptions& options) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = QuotedArgument(self);
    if (!options.folder.empty()) {
        line += L" --folder " + QuotedArgument(WideFromUtf8(options.folder));
    }
    line += L" --format " + WideFromUtf8(ExtensionOf(options.format));
    if (options.format == ImageFileFormat::jpg) {
        line += L" --quality " + std::to_wstring(options.quality);
    }
    if (options.name != kDefaultNamePattern) {
        line += L" --name " + QuotedArgument(WideFromUtf8(options.name));
    }
    return line + (options.quiet ? L" --quiet" : L"");
}

int SwitchAutostartOn(const AutosaveOptions& options) {
    const std::wstring commandLine = RunCommandLine(options);
    const std::string refused = TurnAutostartOn(commandLine);
    if (!refused.empty()) {
        std::fprintf(stderr, "kelvaro-autosave: %s\n", refused.c_str());
        return kExitFailed;
    }
    std::puts("kelvaro-autosave: every snapshot is kept from now on, and at each logon");
    if (Running()) {
        std::puts("kelvaro-autosave: already running; the options given apply from the next logon");
        return kExitOk;
    }
    if (!StartDetached(commandLine)) {
        std::fprintf(stderr, "kelvaro-autosave: cannot start: %s\n",
                     SystemErrorText(static_cast<long>(GetLastError())).c_str());
        return kExitFailed;
    }
    return kExitOk;
}

// Autostart goes first: if that is refused, the running auto-saver is left alone. Otherwise the
// exit code is that of stopping it.
int SwitchAutostartOff() {
    const std::string refused = TurnAutostartOff();
    if (!refused.empty()) {
        std::fprintf(stderr, "kelvaro-autosave: %s\n", refused.c_str());
        return kExitFailed;
    }
    std::puts(
        "kelvaro-autosave: snapshots are no longer kept for this user; the viewer shows them");
    return StopRunning();
}
