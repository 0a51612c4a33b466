/*
 * Reads and changes two registry values that together decide whether a logon starts the program:
 * the user's Run value and the opt-out. TurnAutostartOn and TurnAutostartOff each change both, in
 * an order chosen for the case that the second change is refused. AdoptRunValueOptions parses an
 * old Run value, stores its options, and only then has TurnAutostartOn overwrite it. Failures come
 * back as text, with an empty string for success.
 */
#include "Autostart.h"

#include <windows.h>

#include <shellapi.h>

#include <vector>

#include "AutosaveCommandLine.h"
#include "KnownFolders.h"
#include "SettingsStore.h"
#include "UserKeys.h"
#include "base/win32/Handles.h"
#include "base/win32/Registry.h"
#include "base/win32/WideText.h"
#include "program/ToolCommandLine.h"

namespace {

// Whether a text value is there, expandable or not.
bool HasText(HKEY root, const char* key, const char* name) {
    // Asks for no more than the right to read values, which a standard user has under the
    // machine's key too.
    const registry::Opened opened = registry::Open(root, key, KEY_QUERY_VALUE);
    if (!opened) {
        return false;
    }
    const registry::Value value = registry::Read(opened.key.Get(), name);
    return value.Found() && (value.type == REG_SZ || value.type == REG_EXPAND_SZ);
}

// One argument quoted for a Windows command line, so that the program's
// argument parsing gives it back unchanged (backslashes before a quote
// doubled, quotes escaped).
std::wstring QuotedArgument(const std::wstring& argument) {
    // Backslashes are held back until the next character shows how to write them. One backslash
    // and then a quote come out as three backslashes and the quote; one before a letter stays one.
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
    // Trailing backslashes stand before the closing quote, so they are doubled too; a single one
    // would escape that quote and leave the argument open.
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

// The words of a command line, as the program's own arguments would be.
std::vector<std::string> CommandLineWords(const std::wstring& line) {
    int count = 0;
    // Null when Windows can't split the line; the loop then adds nothing and the result is empty.
    const UniqueLocal<LPWSTR> words(CommandLineToArgvW(line.c_str(), &count));
    std::vector<std::string> split;
    for (int i = 0; words && i < count; ++i) {
        split.push_back(Utf8FromWide(words.Get()[i]));
    }
    return split;
}

const std::string kRunValueName =
    std::string("the Run value HKCU\\") + kUserRunKey + "\\" + kUserRunValue;
const std::string kOptOutName = std::string("HKCU\\") + kUserSettingsKey + "\\" + kOptOutValue;

}  // namespace

bool KeepingEverySnapshot() {
    // The user's own Run value counts even beside an opt-out, which is weighed against the
    // machine's value alone.
    return HasText(HKEY_CURRENT_USER, kUserRunKey, kUserRunValue) ||
           (HasText(HKEY_LOCAL_MACHINE, kMachineRunKey, kUserRunValue) && !AutosaveOptedOut());
}

bool AutosaveOptedOut() {
    const registry::Opened settings =
        registry::Open(HKEY_CURRENT_USER, kUserSettingsKey, KEY_QUERY_VALUE);
    // A settings key that can't be opened counts as no opt-out, as does a stored 0.
    const std::optional<DWORD> off =
        settings ? registry::ReadDword(settings.key.Get(), kOptOutValue) : std::nullopt;
    return off && *off != 0;
}

std::string TurnAutostartOn(const std::wstring& commandLine) {
    // The Run value goes first: when it is refused, the opt-out is left as it was.
    if (const std::string refused = WriteUserValue(kUserRunKey, kUserRunValue,
                                                   registry::TextValue(Utf8FromWide(commandLine)),
                                                   "write " + kRunValueName);
        !refused.empty()) {
        return refused;
    }
    return DeleteUserValue(kUserSettingsKey, kOptOutValue, "clear " + kOptOutName);
}

std::string TurnAutostartOff() {
    // The opt-out goes first: should removing the Run value then fail, the program is still
    // started at logon, but Serve finds the opt-out and ends at once.
    if (const std::string refused = WriteUserValue(kUserSettingsKey, kOptOutValue,
                                                   registry::DwordValue(1), "write " + kOptOutName);
        !refused.empty()) {
        return refused;
    }
    return DeleteUserValue(kUserRunKey, kUserRunValue, "remove " + kRunValueName);
}

std::wstring RunCommandLine() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // Quoted, so that a space in the program's path doesn't split it into two words.
    return QuotedArgument(self);
}

std::string AdoptRunValueOptions(SettingsStore& store) {
    const registry::Value run = UserValue(kUserRunKey, kUserRunValue);
    // An expandable value is left alone, as is one of another type.
    if (!run.Found() || run.type != REG_SZ) {
        return {};
    }
    std::vector<std::string> words = CommandLineWords(WideFromUtf8(registry::TextOf(run)));
    // A lone word is the program itself, so the value is already bare. This is what makes the
    // adoption happen once: the rewrite below leaves one word.
    if (words.size() <= 1) {
        return {};
    }
    // The folder resolved as the logon's start of that value resolved it.
    ToolCommandLine line("kelvaro-autosave", AutosaveUsage());
    AutosaveCommand given;
    DefineAutosaveOptions(line, given, &AbsoluteFolder);
    std::vector<char*> argv;
    // The pointers lead into the strings of `words`, which must stay unchanged until Parse is
    // done.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    std::string done;
    // Parse gives a value when the line ended in an answer of its own, such as an error, and not
    // in options to use.
    if (line.Parse(static_cast<int>(argv.size()), argv.data()).has_value()) {
        done = "the options of this user's Run value can't be read, and are dropped";
    } else {
        std::vector<std::string> ignored;
        // The Run value's options win over those already stored, since they are what the logon has
        // been using.
        AutosaveSettings settings = WithGiven(ReadSettings(store, ignored), given);
        // The value is written again below, bare.
        if (const std::string notStored =
                StoreSettings(store, settings, settings.keepEverySnapshot);
            !notStored.empty()) {
            // Returning here leaves the Run value with its options, so nothing is lost and the
            // next start tries again.
            return "the options of this user's Run value are kept there: " + notStored;
        }
        done = "the options of this user's Run value are now the settings (" +
               DescribeSaving(settings,
                              settings.folder.empty() ? "the default folder" : settings.folder) +
               ")";
    }
    // Reached for unreadable options too, so they aren't parsed again at each start. It clears the
    // user's opt-out as well.
    const std::string notWritten = TurnAutostartOn(RunCommandLine());
    return notWritten.empty() ? done + "; the Run value starts the program bare"
                              : done + "; " + notWritten;
}
