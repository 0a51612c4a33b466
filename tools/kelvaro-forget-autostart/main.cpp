// kelvaro-forget-autostart: run by the uninstall, as the uninstalling user,
// before the files go: that user's own Run value of the auto-saver would
// start a program that is gone. Windows Installer can't roll back a value
// that another program removed, so this one keeps a copy until the
// uninstall is complete:
//   kelvaro-forget-autostart --program PATH
//                                      copies the Run value beside the
//                                      user's settings, then removes it,
//                                      when it starts PATH, the installed
//                                      kelvaro-autosave.exe; a value that
//                                      starts another copy stays
//   kelvaro-forget-autostart --undo    the uninstall's rollback: writes the
//                                      copy back as the Run value
//   kelvaro-forget-autostart --commit  the uninstall is complete: drops the
//                                      copy
// The value keeps its type and bytes exactly. The installer runs it from
// its Binary table, which a rollback finds whatever became of the files.
// It logs to the auto-saver's log, %LOCALAPPDATA%\Kelvaro\autosave.log.
#include <windows.h>

#include <shellapi.h>

#include <CLI/CLI.hpp>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "base/SystemFailure.h"
#include "base/win32/Handles.h"
#include "base/win32/Registry.h"
#include "base/win32/WideText.h"
#include "program/CommandLineArguments.h"
#include "program/CommandLineConventions.h"
#include "program/Console.h"
#include "program/LogFile.h"
#include "program/MessageLog.h"
#include "program/ToolCommandLine.h"
#include "program/UserAutostartNames.h"

namespace {

const char kUsage[] =
    "usage: kelvaro-forget-autostart --program PATH | --undo | --commit\n"
    "\n"
    "Run by Kelvaro's uninstall as the uninstalling user: when that user's Run\n"
    "value KelvaroAutosave starts PATH (the installed kelvaro-autosave.exe),\n"
    "copies it to HKCU\\Software\\Kelvaro\\RunValueBeforeUninstall, then removes\n"
    "it; one that starts another copy stays. --undo (the uninstall's rollback)\n"
    "writes the copy back; --commit (the uninstall is complete) drops the copy.\n"
    "It logs to %LOCALAPPDATA%\\Kelvaro\\autosave.log.\n"
    "--help (-h) shows this usage; --version (-V) the version.\n";

using Value = registry::Value;

class UserKey {
public:
    // Opens HKCU\path; `make` makes it when it is missing.
    UserKey(const char* path, REGSAM access, bool make = false)
        : m_path(path),
          m_key(make ? registry::Create(HKEY_CURRENT_USER, path, access)
                     : registry::Open(HKEY_CURRENT_USER, path, access)) {}
    // Windows' error code for opening it, or 0.
    long OpenResult() const { return m_key.error; }

    std::optional<Value> Read(const char* name) const {
        Value value = registry::Read(m_key.key.Get(), name);
        return value.Found() ? std::optional<Value>(std::move(value)) : std::nullopt;
    }
    // On the disk when it returns.
    long Write(const char* name, const Value& value) const {
        const long result = registry::Write(m_key.key.Get(), name, value);
        return result != ERROR_SUCCESS ? result : registry::Flush(m_key.key.Get());
    }
    long Delete(const char* name) const { return registry::Delete(m_key.key.Get(), name); }
    std::string Name(const char* value) const {
        return std::string("HKCU\\") + m_path + "\\" + value;
    }

private:
    const char* m_path;
    registry::Opened m_key;
};

// One line for the log about a call that Windows refused; false.
bool Refused(MessageLog& log, const std::string& what, long error) {
    log.Line(LogWords({"cannot " + what, {}, error}));
    return false;
}

// The program a Run value starts: its command line's first word, with the
// variables of an expandable text expanded, as the logon starts it.
std::wstring ProgramOf(const Value& value) {
    if (value.type != REG_SZ && value.type != REG_EXPAND_SZ) {
        return {};
    }
    std::wstring line = WideFromUtf8(registry::TextOf(value));
    if (value.type == REG_EXPAND_SZ) {
        std::vector<wchar_t> expanded(ExpandEnvironmentStringsW(line.c_str(), nullptr, 0) + 1);
        ExpandEnvironmentStringsW(line.c_str(), expanded.data(),
                                  static_cast<DWORD>(expanded.size()));
        line = expanded.data();
    }
    int count = 0;
    const UniqueLocal<LPWSTR> words(CommandLineToArgvW(line.c_str(), &count));
    return words && count > 0 ? words.Get()[0] : L"";
}

// A path as Windows finds the file: full, in its long form where the file
// is there, so that two spellings of one file compare equal.
std::wstring Resolved(const std::wstring& path) {
    std::vector<wchar_t> full(GetFullPathNameW(path.c_str(), 0, nullptr, nullptr) + 1);
    if (GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr) ==
        0) {
        return path;
    }
    std::vector<wchar_t> longer(GetLongPathNameW(full.data(), nullptr, 0) + 1);
    return GetLongPathNameW(full.data(), longer.data(), static_cast<DWORD>(longer.size())) != 0
               ? longer.data()
               : full.data();
}

bool SameFile(const std::wstring& a, const std::wstring& b) {
    const std::wstring left = Resolved(a);
    const std::wstring right = Resolved(b);
    // File names compare without regard to case, as NTFS's do.
    return !left.empty() && CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, left.c_str(),
                                           static_cast<int>(left.size()), right.c_str(),
                                           static_cast<int>(right.size())) == CSTR_EQUAL;
}

bool Forget(MessageLog& log, const std::string& program) {
    const UserKey run(kUserRunKey, KEY_QUERY_VALUE | KEY_SET_VALUE);
    const std::optional<Value> value =
        run.OpenResult() == 0 ? run.Read(kUserRunValue) : std::nullopt;
    if (!value) {
        return true;
    }
    // Another copy's logon entry (a portable one, say) is that copy's.
    if (const std::wstring starts = ProgramOf(*value); !SameFile(starts, WideFromUtf8(program))) {
        log.Line("left " + run.Name(kUserRunValue) + " alone: it starts " +
                 PrintableText(Utf8FromWide(starts)) + ", not " + program +
                 ", which the uninstall removes");
        return true;
    }
    // Kept, and on the disk, before the value goes; without a copy the
    // value stays, since a rollback could not bring it back.
    const UserKey settings(kUserSettingsKey, KEY_QUERY_VALUE | KEY_SET_VALUE, true);
    if (settings.OpenResult() != 0) {
        return Refused(log, "keep a copy of " + run.Name(kUserRunValue) + ", which stays",
                       settings.OpenResult());
    }
    if (const long error = settings.Write(kRunValueBeforeUninstall, *value); error != 0) {
        return Refused(log, "keep a copy of " + run.Name(kUserRunValue) + ", which stays", error);
    }
    if (const long error = run.Delete(kUserRunValue); error != 0) {
        return Refused(log, "remove " + run.Name(kUserRunValue), error);
    }
    log.Line("removed " + run.Name(kUserRunValue) + " for the uninstall, its copy kept in " +
             settings.Name(kRunValueBeforeUninstall) + " until the uninstall is complete");
    return true;
}

bool Undo(MessageLog& log) {
    const UserKey settings(kUserSettingsKey, KEY_QUERY_VALUE | KEY_SET_VALUE);
    const std::optional<Value> copy =
        settings.OpenResult() == 0 ? settings.Read(kRunValueBeforeUninstall) : std::nullopt;
    if (!copy) {
        return true;
    }
    const UserKey run(kUserRunKey, KEY_QUERY_VALUE | KEY_SET_VALUE, true);
    if (run.OpenResult() != 0) {
        return Refused(log, std::string("open HKCU\\") + kUserRunKey, run.OpenResult());
    }
    if (!run.Read(kUserRunValue)) {
        if (const long error = run.Write(kUserRunValue, *copy); error != 0) {
            return Refused(log, "write " + run.Name(kUserRunValue) + " back", error);
        }
        log.Line("the uninstall was rolled back: " + run.Name(kUserRunValue) + " is back");
    }
    if (const long error = settings.Delete(kRunValueBeforeUninstall); error != 0) {
        return Refused(log, "drop " + settings.Name(kRunValueBeforeUninstall), error);
    }
    return true;
}

bool Commit(MessageLog& log) {
    const UserKey settings(kUserSettingsKey, KEY_SET_VALUE);
    if (settings.OpenResult() != 0) {
        return true;
    }
    if (const long error = settings.Delete(kRunValueBeforeUninstall); error != 0) {
        return Refused(log, "drop " + settings.Name(kRunValueBeforeUninstall), error);
    }
    return true;
}

int Main(int argc, char** argv) {
    ToolCommandLine line("kelvaro-forget-autostart", kUsage);
    bool undo = false;
    bool commit = false;
    std::string program;
    CLI::Option* undoing = line.Tool().add_flag("--undo", undo);
    CLI::Option* committing = line.Tool().add_flag("--commit", commit)->excludes(undoing);
    line.Tool().add_option("--program", program)->excludes(undoing)->excludes(committing);
    if (const std::optional<int> answered = line.Parse(argc, argv)) {
        return *answered;
    }
    if (!undo && !commit && program.empty()) {
        return line.Refuse(
            "--program names the installed kelvaro-autosave.exe, whose Run value "
            "is forgotten");
    }
    LogFile log("kelvaro-forget-autostart", LogFilePath("autosave.log"));
    const bool done = undo ? Undo(log) : commit ? Commit(log) : Forget(log, program);
    return done ? kExitOk : kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
    ConnectToConsole();
    Utf8Arguments arguments(argc, argv);
    return Main(arguments.Count(), arguments.Argv());
}
