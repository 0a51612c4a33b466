// Each setting's one parser, as its three readers reach it: the stored
// value, the command line and the settings window's field take and refuse
// the same texts; the one writer of a changed choice; and the one way the
// settings reach the running parts, at the start and on a change.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "AutosaveCommandLine.h"
#include "FakeSettingsStore.h"
#include "RawSnapshotSaver.h"
#include "SettingsApply.h"
#include "SettingsBinding.h"
#include "SettingsDialogIds.h"
#include "SettingsForm.h"
#include "SettingsStore.h"
#include "SettingsTable.h"
#include "program/MessageLog.h"
#include "program/ToolCommandLine.h"

namespace {

using Reason = SettingRefusal::Reason;

// What one reader made of a text: the settings, or that it refused.
struct Read {
    std::optional<AutosaveSettings> settings;
};

// Puts the text in an otherwise empty store as the one value of this setting, then reads all the
// settings back. "95" for the quality is stored as the number 95 and taken; "101" is stored too,
// and it is ReadSettings that refuses it.
Read FromStore(Setting setting, const std::string& text) {
    FakeSettingsStore store;
    const SettingRow& row = RowOf(setting);
    const char* name = row.name;
    // The order of the checks matters: std::stoull throws on an empty text and on a number too
    // large for it, so both are ruled out by length first. Ten digits can still exceed 32 bits, as
    // 9999999999 does, hence the last comparison; 4294967295 just fits and goes on to the store.
    if (row.kind == StoredKind::kNumber) {
        // A stored number is digits that fit 32 bits; no other text can
        // be stored as one.
        if (text.empty() || text.size() > 10 ||
            text.find_first_not_of("0123456789") != std::string::npos ||
            std::stoull(text) > UINT32_MAX) {
            // Counted as a refusal although ReadSettings never saw the text: "9x", "-5" and " 90"
            // end here for the quality.
            return {};
        }
        store.values[name] = FakeSettingsStore::Number(static_cast<uint32_t>(std::stoull(text)));
    } else {
        store.values[name] = FakeSettingsStore::Text(text);
    }
    // ReadSettings returns settings even when it refuses a value, since it falls back to the
    // default. An entry in problems is therefore the only sign of a refusal here.
    std::vector<std::string> problems;
    const AutosaveSettings settings = ReadSettings(store, problems);
    return problems.empty() ? Read{settings} : Read{};
}

// Sends the text through the program's own option definitions and parser, so the result shows what
// a user typing the option would get.
Read FromCommandLine(const char* option, const std::string& text) {
    ToolCommandLine line("kelvaro-autosave", AutosaveUsage());
    AutosaveCommand command;
    // The function given here hands the folder back as typed, so that a test can compare the
    // folder that comes out with the text that went in.
    DefineAutosaveOptions(line, command, [](const std::string& folder) { return folder; });
    std::vector<std::string> words = {"kelvaro-autosave", option, text};
    // These pointers point into the strings of words, which is why the loop takes each word by
    // reference and why words must not change or go away before Parse is done.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    // A result from Parse that tests true means the program should not go on, which counts as a
    // refusal here.
    if (line.Parse(static_cast<int>(argv.size()), argv.data())) {
        return {};
    }
    // Lays what the command line gave over default settings, so an option that was not given keeps
    // its default.
    return {WithGiven(AutosaveSettings(), command)};
}

// The moment is fixed rather than read from the clock, so the form's check gives the same answer
// on each run.
Read FromWindow(const SettingTexts& texts) {
    const SettingsFormCheck check = CheckSettingsForm(texts, {2026, 12, 17, 12, 0, 1});
    return {check.settings};
}

// Gives a form in which each field passes. A test then overwrites the field it is about, so a
// refusal can only come from that field.
SettingTexts Usable() {
    SettingTexts texts = TextsOf(AutosaveSettings());
    texts[Setting::Folder] = "C:\\Snaps";
    return texts;
}

}  // namespace

// Checks the defaults in both directions: each row's default text must parse to the default value,
// and the default value must be written as that same text.
TEST(SettingsTable, EachRowsDefaultIsTheSettingsDefault) {
    AutosaveSettings parsed;
    // The folder and the quality start off their defaults, so a row whose parse took the text but
    // stored nothing would leave "X:\elsewhere" or 1 behind and be caught below.
    parsed.folder = "X:\\elsewhere";
    parsed.jpegQuality = 1;
    for (const SettingRow& row : kSettingRows) {
        // The parser returns a refusal, so false means that the text was taken; the value itself
        // goes into parsed.
        EXPECT_FALSE(row.parse(row.defaultText, parsed)) << row.name;
        EXPECT_EQ(row.text(AutosaveSettings()), row.defaultText) << row.name;
    }
    const AutosaveSettings defaults;
    EXPECT_EQ(parsed.folder, defaults.folder);
    EXPECT_EQ(parsed.jpegQuality, defaults.jpegQuality);
    EXPECT_EQ(parsed.namePattern, defaults.namePattern);
    EXPECT_EQ(defaults.jpegQuality, kDefaultJpegQuality) << "the pictures' own default";
}

TEST(SettingsTable, TheFolderIsTakenAndRefusedAlikeByItsThreeReaders) {
    struct Row {
        const char* text;
        bool taken;
    };
    const Row rows[] = {
        {"C:\\Snaps", true},         {"d:/camera", true},   {"\\\\server\\share\\Снимки", true},
        {"\\\\?\\C:\\snaps", false}, {"\\\\.\\NUL", false}, {"snaps", false},
        {"C:snaps", false},          {"\\snaps", false},    {"C:\\NUL", false},
        {"C:\\users\\COM1", false},  {"C:\\Pics ", false},  {"C:\\poltrail. .", false},
        {"C:\\a|b", false},
    };
    for (const Row& row : rows) {
        // The form is built anew for each row, so that nothing from an earlier row can decide the
        // result.
        SettingTexts fields = Usable();
        fields[Setting::Folder] = row.text;
        const Read read[] = {FromStore(Setting::Folder, row.text),
                             FromCommandLine("--folder", row.text), FromWindow(fields)};
        for (const Read& r : read) {
            EXPECT_EQ(r.settings.has_value(), row.taken) << row.text;
            if (r.settings) {
                // The folder has to come out exactly as written: "d:/camera" keeps its forward
                // slash and small drive letter.
                EXPECT_EQ(r.settings->folder, row.text);
            }
        }
    }
}

TEST(SettingsTable, TheJpegQualityIsTakenAndRefusedAlikeByItsThreeReaders) {
    struct Row {
        const char* text;
        // Empty where the text must be refused.
        std::optional<int> quality;
    };
    // 1 and 100 are the ends of the range, and 0 and 101 lie just outside it. 4294967295 is the
    // largest number the store can hold; it would turn into -1 if it were cast to int before the
    // range check.
    const Row rows[] = {{"1", 1},           {"95", 95}, {"100", 100}, {"0", {}},  {"101", {}},
                        {"4294967295", {}}, {"9x", {}}, {"", {}},     {"-5", {}}, {" 90", {}}};
    for (const Row& row : rows) {
        SettingTexts fields = Usable();
        // The window reads the quality only when the format is JPEG. With the default png, a bad
        // quality in the field would not be refused and the three readers would seem to differ.
        fields[Setting::Format] = "jpg";
        fields[Setting::JpegQuality] = row.text;
        const Read read[] = {FromStore(Setting::JpegQuality, row.text),
                             FromCommandLine("--quality", row.text), FromWindow(fields)};
        // The index tells the readers apart in a failure message: 0 is the store, 1 the command
        // line and 2 the window.
        for (size_t reader = 0; reader < std::size(read); ++reader) {
            // ASSERT rather than EXPECT, because the lines below take the value out of the
            // optional; a mismatch must end the test before that.
            ASSERT_EQ(read[reader].settings.has_value(), row.quality.has_value())
                << "reader " << reader << ": '" << row.text << "'";
            if (row.quality) {
                EXPECT_EQ(read[reader].settings->jpegQuality, *row.quality);
            }
        }
    }
}

TEST(SettingsTable, TheNamePatternIsTakenAndRefusedAlikeByItsThreeReaders) {
    // The texts are std::string here, unlike in the other tables, because the long names are built
    // at run time. 200 characters pass and kLongestBaseName + 1 do not, so the limit on one name
    // is tried right at its edge. A backslash makes subfolders, but each part must be a usable
    // name: "%Y\CON\x" fails by its middle part, and "..", a drive or a server fails because the
    // pattern may not leave the snapshot folder.
    const struct {
        std::string text;
        bool taken;
    } rows[] = {{"Desk %Y%m%d-%H%M%S", true},
                {"photo", true},
                {"%y", false},
                {"a:b", false},
                {"CON", false},
                {"Snap %Y.", false},
                {"NUL.%Y-%m-%d", false},
                {std::string(300, 'n'), false},
                {std::string(200, 'n'), true},
                {std::string(kLongestBaseName + 1, 'n'), false},
                {"", false},
                {"%Y\\%m\\Snapshot %H-%M-%S", true},
                {"..\\x", false},
                {"C:\\x", false},
                {"\\\\server\\x", false},
                {"%Y\\CON\\x", false}};
    for (const auto& row : rows) {
        SettingTexts fields = Usable();
        fields[Setting::NamePattern] = row.text;
        const Read read[] = {FromStore(Setting::NamePattern, row.text),
                             FromCommandLine("--name", row.text), FromWindow(fields)};
        for (const Read& r : read) {
            EXPECT_EQ(r.settings.has_value(), row.taken) << row.text;
            if (r.settings) {
                // The pattern is kept unexpanded: "%Y" stays "%Y" in the settings and is filled in
                // only when a name is made.
                EXPECT_EQ(r.settings->namePattern, row.text);
            }
        }
    }
}

TEST(SettingsTable, TheFormatIsTakenAndRefusedAlikeByTheStoreAndTheCommandLine) {
    // "jpeg" is a second spelling of jpg, and the match is exact: "PNG" in capitals and a file
    // name such as "x.png" are both refused.
    const struct {
        const char* text;
        std::optional<ImageFileFormat> format;
    } rows[] = {{"png", ImageFileFormat::png},
                {"jpg", ImageFileFormat::jpg},
                {"jpeg", ImageFileFormat::jpg},
                {"bmp", ImageFileFormat::bmp},
                {"gif", {}},
                {"x.png", {}},
                {"PNG", {}},
                {"", {}}};
    for (const auto& row : rows) {
        // The window offers the formats in a list: nothing to type.
        const Read read[] = {FromStore(Setting::Format, row.text),
                             FromCommandLine("--format", row.text)};
        for (const Read& r : read) {
            ASSERT_EQ(r.settings.has_value(), row.format.has_value()) << row.text;
            if (row.format) {
                EXPECT_EQ(r.settings->format, *row.format);
            }
        }
    }
}

// Any program of the user may write the key, as any kind of value: one of
// another kind than its setting's is named in the log and its default used.
TEST(SettingsTable, AValueStoredAsAnotherKindIsNamedAndItsDefaultUsed) {
    struct Case {
        const char* name;
        StoredValue value;
        // Only the start of the expected message, so a row may stop before the part about the
        // default that is used.
        const char* problem;
    };
    // Stands for a registry type that is neither a text nor a number. The log describes it by
    // typeName, so that text must turn up in the problem unchanged.
    StoredValue multi;
    multi.kind = StoredValue::Kind::kOther;
    multi.typeName = "a list of texts (REG_MULTI_SZ)";
    const Case cases[] = {
        {Name(Setting::JpegQuality), FakeSettingsStore::Text("90"),
         "the setting JpegQuality is stored as text (REG_SZ), not as a number (REG_DWORD); "
         "using 95"},
        {Name(Setting::NotifyFailuresOnly), FakeSettingsStore::Text("1"),
         "the setting NotifyFailuresOnly is stored as text"},
        {Name(Setting::AlsoShow), FakeSettingsStore::Text("1"),
         "the setting AlsoShow is stored as text"},
        {Name(Setting::Folder), FakeSettingsStore::Number(3),
         "the setting Folder is stored as a number (REG_DWORD), not as text (REG_SZ); using the "
         "Pictures folder's Kelvaro folder"},
        {Name(Setting::Format), multi,
         "the setting Format is stored as a list of texts (REG_MULTI_SZ)"},
        {Name(Setting::NamePattern), multi, "the setting NamePattern is stored as a list of texts"},
    };
    for (const Case& c : cases) {
        FakeSettingsStore store;
        store.values[c.name] = c.value;
        std::vector<std::string> problems;
        const AutosaveSettings read = ReadSettings(store, problems);
        // Exactly one problem: the wrong value is reported once, and the settings missing from the
        // store are not reported at all. ASSERT keeps the next line from reading an empty list.
        ASSERT_EQ(problems.size(), 1u) << c.name;
        // rfind with position 0 can match only at the very start, so this tests that the problem
        // begins with the expected text.
        EXPECT_EQ(problems[0].rfind(c.problem, 0), 0u) << problems[0];
        // The other settings are compared as well, so a value of the wrong kind may not disturb
        // its neighbours.
        const AutosaveSettings defaults;
        EXPECT_EQ(read.jpegQuality, defaults.jpegQuality);
        EXPECT_EQ(read.folder, defaults.folder);
        EXPECT_EQ(read.namePattern, defaults.namePattern);
        // The text "1" must not be turned into a switch that is on, however obvious its meaning
        // looks.
        EXPECT_FALSE(read.notifyFailuresOnly || read.alsoShow);
    }
}

// The one writer: every value, the default folder as "", and the switch
// where the choice changed it from what the user chose from.
TEST(SettingsStore, TheOneWriterStoresAChangedChoice) {
    struct Case {
        const char* what;
        // What the user chose from, which is also what the store holds at first. The writer
        // compares it with keptAfter and touches the switch only when the two differ.
        bool keptBefore;
        bool keptAfter;
        bool refuses;
        std::string folder;
        // Lists attempts, not successes: the store that refuses still has "Folder=D:\Snaps" here,
        // while the missing "keep=on" shows that nothing was tried after the refusal.
        std::vector<std::string> writes;  // the folder's and the switch's
        bool keptAtTheEnd;
    };
    const Case cases[] = {
        {"kept still", true, true, false, "D:\\Snaps", {"Folder=D:\\Snaps"}, true},
        {"turned on", false, true, false, "D:\\Snaps", {"Folder=D:\\Snaps", "keep=on"}, true},
        {"turned off", true, false, false, "D:\\Snaps", {"Folder=D:\\Snaps", "keep=off"}, false},
        {"off still", false, false, false, "D:\\Snaps", {"Folder=D:\\Snaps"}, false},
        {"the default folder, spelled out, is stored as empty",
         false,
         false,
         false,
         FakeSettingsStore::kDefaultFolder,
         {"Folder="},
         false},
        {"a store that refuses stops at its first refusal",
         false,
         true,
         true,
         "D:\\Snaps",
         {"Folder=D:\\Snaps"},
         false},
    };
    for (const Case& c : cases) {
        FakeSettingsStore store;
        // The store's side of the switch is set to the same state that is passed to StoreSettings
        // below, as it would be when the window opens.
        store.runValue = c.keptBefore;
        if (c.refuses) {
            store.refusal = "cannot write HKCU\\Software\\Kelvaro\\Folder: Access is denied.";
        }
        AutosaveSettings chosen;
        chosen.folder = c.folder;
        chosen.keepEverySnapshot = c.keptAfter;
        // StoreSettings returns the store's refusal word for word, or an empty text when all went
        // well. As the refusal stays empty in the other cases, one comparison covers both
        // outcomes.
        EXPECT_EQ(StoreSettings(store, chosen, c.keptBefore), store.refusal) << c.what;
        std::vector<std::string> folderAndSwitch;
        // The writer stores the other settings too. Only the folder and the switch are picked out,
        // so a new setting does not change the expected lists.
        for (const std::string& write : store.writes) {
            if (write.rfind("Folder=", 0) == 0 || write.rfind("keep=", 0) == 0) {
                folderAndSwitch.push_back(write);
            }
        }
        EXPECT_EQ(folderAndSwitch, c.writes) << c.what;
        EXPECT_EQ(store.runValue, c.keptAtTheEnd) << c.what;
    }
}

namespace {

// Writes down each call with its arguments as one line of text, in the order of the calls.
// Comparing two lists then checks which parts were told, what they were told and in which order.
class Parts : public RunningParts {
public:
    void SaveAs(const SavingChoice& saving) override {
        calls.push_back("save as " + saving.folder + " " + ExtensionOf(saving.type.format) + " " +
                        std::to_string(saving.type.jpegQuality) + " " + saving.namePattern);
    }
    void ShowEachSnapshotToo(bool alsoShow) override {
        calls.push_back(std::string("show too ") + (alsoShow ? "yes" : "no"));
    }
    void CopyEachSnapshot(bool copy) override {
        calls.push_back(std::string("copy ") + (copy ? "yes" : "no"));
    }
    void ShowSaving(const std::string& folder, bool quiet) override {
        calls.push_back("icon " + folder + (quiet ? " quiet" : ""));
    }
    void MakeFolder(const std::string& folder) override { calls.push_back("make " + folder); }
    void EndRun() override { calls.push_back("end"); }

    std::vector<std::string> calls;
};

// Keeps the log's lines in memory, so that a test can compare their number and wording.
class Lines : public MessageLog {
public:
    void Line(const std::string& text) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

}  // namespace

TEST(SettingsApply, StartAndChangeReachThePartsAlike) {
    AutosaveSettings settings;
    settings.format = ImageFileFormat::jpg;
    settings.jpegQuality = 80;
    settings.namePattern = "Desk %H%M";
    settings.notifyFailuresOnly = true;
    settings.alsoShow = true;
    settings.keepEverySnapshot = true;

    Parts atStart;
    Lines startLog;
    // No earlier settings means the start: the log says "started" and adds where the log file is.
    // The third argument is the folder in its final form; the settings' own folder is left at its
    // default here, and the parts are told this one.
    ApplySettings(nullptr, settings, "C:\\P\\Kelvaro", atStart, startLog, "C:\\L\\autosave.log");
    Parts onChange;
    Lines changeLog;
    // The defaults differ from the new settings in format, name and switches, so the change has
    // something to tell each part, and the two lists of calls can be equal.
    const AutosaveSettings before;
    ApplySettings(&before, settings, "C:\\P\\Kelvaro", onChange, changeLog);
    EXPECT_EQ(atStart.calls, onChange.calls);
    // The order is part of what is checked. "end" is absent because the settings keep every
    // snapshot, and "copy no" shows that a part is told of a switch that is off as well.
    EXPECT_EQ(atStart.calls, (std::vector<std::string>{
                                 "save as C:\\P\\Kelvaro jpg 80 Desk %H%M", "show too yes",
                                 "copy no", "icon C:\\P\\Kelvaro quiet", "make C:\\P\\Kelvaro"}));
    const std::string saving =
        "saving jpg (quality 80) files named \"Desk %H%M\" into C:\\P\\Kelvaro; the viewer shows "
        "each snapshot too";
    EXPECT_EQ(startLog.lines,
              std::vector<std::string>{"started: " + saving + "; log C:\\L\\autosave.log"});
    EXPECT_EQ(changeLog.lines, std::vector<std::string>{"settings changed: " + saving});

    // Keeping turned off ends the run; the saving, unchanged, is not told again.
    AutosaveSettings off = settings;
    // This is the only difference from the settings before, so the one log line expected below
    // proves that no "settings changed" line is written for it.
    off.keepEverySnapshot = false;
    Parts stopped;
    Lines stopLog;
    ApplySettings(&settings, off, "C:\\P\\Kelvaro", stopped, stopLog);
    EXPECT_EQ(stopped.calls.back(), "end");
    EXPECT_EQ(stopLog.lines, std::vector<std::string>{"the owner stopped keeping every snapshot"});
}

// A Pictures folder that Windows can't name (redirected to a drive that is
// gone) is said so by name: no folder is made, and no save is tried into
// "".
TEST(SettingsApply, NoPicturesFolderIsSaidSoByName) {
    Parts parts;
    Lines log;
    // The empty third argument stands for a folder that could not be found, while the settings
    // themselves choose none.
    ApplySettings(nullptr, AutosaveSettings(), "", parts, log);
    // Two lines: the usual one at the start, worded for having no folder, and then the reason.
    // ASSERT comes first because both are read by index.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find(" into no folder"), std::string::npos) << log.lines[0];
    EXPECT_EQ(log.lines[1].rfind("no snapshot folder: Windows names no Pictures folder for this "
                                 "user, and the settings choose none",
                                 0),
              0u)
        << log.lines[1];
    // Parts writes "make " followed by the folder, so a call with an empty folder would be
    // recorded as exactly this text.
    EXPECT_EQ(std::count(parts.calls.begin(), parts.calls.end(), "make "), 0);
    TakenSnapshot snapshot;
    // The saver is given the same empty folder directly. It has to fail with a message that begins
    // like the log's, and the fixed time keeps the clock out of the test.
    const SaveOutcome saved = RawSnapshotSaver("raw", "", ImageFileFormat::png, [] {
                                  return LocalTime{};
                              }).Save(snapshot);
    EXPECT_EQ(saved.kind, SaveOutcome::failed);
    EXPECT_EQ(saved.detail.rfind("no snapshot folder", 0), 0u) << saved.detail;
}

// Windows' order: the machine's policy, the user's policy, the user's own
// choice; a policy's value that can't be used is logged and the next source
// applies.
TEST(SettingsPolicy, TheMachinesPolicyThenTheUsersThenTheOwnChoice) {
    struct Case {
        const char* what;
        // Empty where that source has no such value, which is different from a value that can't be
        // used: only the latter is logged.
        std::optional<StoredValue> machine;
        std::optional<StoredValue> user;
        const char* format;  // what is read
        bool setByPolicy;
        const char* problem;  // "" for none
    };
    const Case cases[] = {
        {"the machine's wins", FakeSettingsStore::Text("jpg"), FakeSettingsStore::Text("bmp"),
         "jpg", true, ""},
        {"the user's policy without the machine's",
         {},
         FakeSettingsStore::Text("bmp"),
         "bmp",
         true,
         ""},
        {"no policy: the own choice", {}, {}, "png", false, ""},
        {"a bad machine value: the user's policy applies", FakeSettingsStore::Text("gif"),
         FakeSettingsStore::Text("bmp"), "bmp", true,
         "the policy HKLM\\SOFTWARE\\Policies\\Kelvaro\\Format is 'gif', not png, jpg or bmp; the "
         "next source applies"},
        {"another kind: the own choice applies",
         FakeSettingsStore::Number(1),
         {},
         "png",
         false,
         "the policy HKLM\\SOFTWARE\\Policies\\Kelvaro\\Format is stored as a number"},
    };
    for (const Case& c : cases) {
        FakeSettingsStore own;
        // The user's own choice is png in every case, so reading png shows that no policy was
        // applied.
        own.values[Name(Setting::Format)] = FakeSettingsStore::Text("png");
        FakePolicy machine("HKLM\\SOFTWARE\\Policies\\Kelvaro");
        FakePolicy user("HKCU\\SOFTWARE\\Policies\\Kelvaro");
        if (c.machine) {
            machine.values[Name(Setting::Format)] = *c.machine;
        }
        if (c.user) {
            user.values[Name(Setting::Format)] = *c.user;
        }
        std::vector<std::string> problems;
        PolicySet set;
        // The order of the list is the order of precedence, machine before user. With "gif" for
        // the machine and "bmp" for the user, the first is logged and skipped, the second is
        // taken, and set then contains the format because a policy still decided it.
        const AutosaveSettings read = ReadSettings(own, {&machine, &user}, problems, set);
        EXPECT_EQ(ExtensionOf(read.format), std::string(c.format)) << c.what;
        // A policy that was refused must not count as having set the value, or the user would be
        // locked out of a setting that is in fact their own.
        EXPECT_EQ(set.Sets(Setting::Format), c.setByPolicy) << c.what;
        if (*c.problem == '\0') {
            EXPECT_EQ(problems, std::vector<std::string>{}) << c.what;
        } else {
            ASSERT_EQ(problems.size(), 1u) << c.what;
            EXPECT_EQ(problems[0].rfind(c.problem, 0), 0u) << problems[0];
        }
    }
}

TEST(SettingsPolicy, KeepEverySnapshotIsANumberAndTheFolderAnyText) {
    FakeSettingsStore own;
    own.runValue = true;
    FakePolicy machine("HKLM\\SOFTWARE\\Policies\\Kelvaro");
    // The switch has no text form in a policy: 0 is off and 1 is on. Here it must beat the user's
    // own switch, which is on.
    machine.values[Name(Setting::KeepEverySnapshot)] = FakeSettingsStore::Number(0);
    machine.values[Name(Setting::Folder)] = FakeSettingsStore::Text("\\\\server\\share\\ann");
    std::vector<std::string> problems;
    PolicySet set;
    const AutosaveSettings read = ReadSettings(own, {&machine}, problems, set);
    EXPECT_FALSE(read.keepEverySnapshot) << "the policy's off over the user's Run value";
    EXPECT_EQ(read.folder, "\\\\server\\share\\ann");
    EXPECT_EQ(set, (PolicySet{Setting::Folder, Setting::KeepEverySnapshot}));
    // 2 is neither off nor on, so the policy is skipped and the user's own switch, still on, is
    // read.
    machine.values[Name(Setting::KeepEverySnapshot)] = FakeSettingsStore::Number(2);
    // Both results are emptied before the second read, so that what is checked next comes from
    // that read alone.
    problems.clear();
    set = PolicySet();
    EXPECT_TRUE(ReadSettings(own, {&machine}, problems, set).keepEverySnapshot) << "2 is no switch";
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("KeepEverySnapshot is 2, not 0 or 1"), std::string::npos);
}

// What a policy set is the policy's: the user's own value of it stays for
// when the policy goes.
TEST(SettingsPolicy, TheWriterLeavesWhatAPolicySetAlone) {
    FakeSettingsStore own;
    AutosaveSettings chosen;
    chosen.folder = "D:\\Mine";
    chosen.format = ImageFileFormat::jpg;
    chosen.keepEverySnapshot = true;
    // The switch goes from off to on, which would normally be written. The policy set passed last
    // is what holds it back, along with the format.
    EXPECT_EQ(
        StoreSettings(own, chosen, false, PolicySet{Setting::Format, Setting::KeepEverySnapshot}),
        "");
    // count is used because indexing the map would itself create the entry that must not be there.
    EXPECT_EQ(own.values.count(Name(Setting::Format)), 0u);
    EXPECT_FALSE(own.runValue);
    // The folder is not in the policy set, so it is stored as usual beside the two that are held
    // back.
    EXPECT_EQ(own.values[Name(Setting::Folder)].text, "D:\\Mine");
}

// A policy's folder that Windows can't use, by its name or on its disk, is
// logged by its full name, and the user's policy or own choice applies.
TEST(SettingsPolicy, AFolderWindowsCantUseIsLoggedAndTheNextSourceApplies) {
    const struct {
        const char* folder;
        // The name of a variable in the folder that has no value for this user, or empty if there
        // is none. It travels with the stored value, and the reader refuses the folder on its
        // account.
        std::string unsetVariable;
        const char* logged;
    } cases[] = {
        {"C:\\NUL", "", "can't be used: 'NUL' is a device's name on Windows, not a file's"},
        {"C:\\CON", "", "can't be used: 'CON' is a device's name"},
        {"C:\\users\\COM1", "", "can't be used: 'COM1' is a device's name"},
        {"C:\\Pics ", "", "can't be used: a name can't end in a dot or a space"},
        {"C:\\poltrail. .", "", "can't be used: a name can't end in a dot or a space"},
        {"C:\\%UNDEFINED%\\x", "UNDEFINED",
         "can't be used: it names the variable %UNDEFINED%, which this user hasn't"},
        {"C:\\Windows\\win.ini\\x", "",
         "'C:\\Windows\\win.ini\\x' can't be used: 'C:\\Windows\\win.ini' is a file, not a folder"},
    };
    for (const auto& c : cases) {
        FakeSettingsStore own;
        own.values[Name(Setting::Folder)] = FakeSettingsStore::Text("D:\\Mine");
        // Plays the disk's answer for the last case, whose path is well formed but runs through a
        // file. It is keyed by the whole folder, so the other cases are not affected by it.
        own.refusedFolders["C:\\Windows\\win.ini\\x"] =
            "'C:\\Windows\\win.ini' is a file, not a folder";
        FakePolicy machine("HKLM\\SOFTWARE\\Policies\\Kelvaro");
        StoredValue value = FakeSettingsStore::Text(c.folder);
        value.unsetVariable = c.unsetVariable;
        machine.values[Name(Setting::Folder)] = value;
        std::vector<std::string> problems;
        PolicySet set;
        // The refused policy must give way to the user's own folder, not to the default one.
        EXPECT_EQ(ReadSettings(own, {&machine}, problems, set).folder, "D:\\Mine") << c.folder;
        EXPECT_FALSE(set.Sets(Setting::Folder)) << c.folder;
        ASSERT_EQ(problems.size(), 1u) << c.folder;
        // The message has to begin with the policy's full registry name, so that whoever reads the
        // log can find the value to correct.
        EXPECT_EQ(
            problems[0].rfind(
                "the policy HKLM\\SOFTWARE\\Policies\\Kelvaro\\Folder " + std::string(c.logged), 0),
            0u)
            << problems[0];
        EXPECT_NE(problems[0].find("; the next source applies"), std::string::npos) << problems[0];
    }
}

// The folder and the name pass alone, yet together make paths longer than
// Windows opens: the window says so under the name.
TEST(SettingsForm, AFolderAndNameTooLongTogetherAreRefused) {
    SettingTexts fields = Usable();
    // The folder has 3 + 200 = 203 characters. With a separator and the 40 of the name that makes
    // 244, and the check reports 271, so it counts 27 more for the rest of the path. A name of 28
    // gives 203 + 1 + 28 + 27 = 259, exactly the limit, and passes.
    fields[Setting::Folder] = "C:\\" + std::string(200, 'f');
    fields[Setting::NamePattern] = std::string(40, 'n');
    const SettingsFormCheck check = CheckSettingsForm(fields, {2026, 12, 17, 12, 0, 1});
    EXPECT_FALSE(check.settings);
    // Both are optional, so they are tested before anything is read through them.
    ASSERT_TRUE(check.problem && check.problem->refusal);
    EXPECT_EQ(check.problem->setting, Setting::NamePattern);
    EXPECT_EQ(check.problem->refusal->reason, Reason::kPathTooLong);
    // The arguments are the length reached and the longest allowed, in that order, as texts ready
    // to be put into a message.
    EXPECT_EQ(check.problem->refusal->arguments, (std::vector<std::string>{"271", "259"}));
    fields[Setting::NamePattern] = std::string(28, 'n');
    EXPECT_TRUE(CheckSettingsForm(fields, {2026, 12, 17, 12, 0, 1}).settings);
}

namespace {

// The window's controls by id: texts, check marks, list boxes' entries and
// choices, and which are enabled.
class Controls : public FormControls {
public:
    std::string Text(int id) const override { return At(texts, id); }
    void SetText(int id, const std::string& text) override { texts[id] = text; }
    // A control that was never set counts as not checked; at is used because the method is const
    // and indexing would insert.
    bool Checked(int id) const override { return checked.count(id) != 0 && checked.at(id); }
    void SetChecked(int id, bool on) override { checked[id] = on; }
    // Adds to the end, so the order in which the form offers its choices is kept and can be
    // compared.
    void AddChoice(int id, const std::string& choice) override { choices[id].push_back(choice); }
    void Choose(int id, const std::string& choice) override { chosen[id] = choice; }
    std::string Chosen(int id) const override { return At(chosen, id); }
    void Enable(int id, bool on) override { enabled[id] = on; }

    std::map<int, std::string> texts;
    std::map<int, bool> checked;
    std::map<int, std::vector<std::string>> choices;
    std::map<int, std::string> chosen;
    std::map<int, bool> enabled;

private:
    // Looks the id up without inserting it and gives an empty text for an unknown one, so reading
    // a control that was never filled is allowed.
    static std::string At(const std::map<int, std::string>& map, int id) {
        const auto it = map.find(id);
        return it == map.end() ? std::string() : it->second;
    }
};

}  // namespace

// What the window shows is what it says back, for every setting off its
// default, and the choice it makes is the settings shown.
TEST(SettingsBinding, TheControlsSayBackTheSettingsTheyShow) {
    AutosaveSettings shown;
    shown.folder = "D:\\Snaps";
    shown.format = ImageFileFormat::jpg;
    shown.jpegQuality = 70;
    shown.namePattern = "Desk %H%M";
    shown.notifyFailuresOnly = true;
    shown.alsoShow = true;
    shown.copyToClipboard = true;
    shown.keepEverySnapshot = true;
    shown.addDateAndCamera = false;
    // Guards the test itself: a setting left at its default could be lost on the way and still
    // compare equal. When a row is added to the table, this fails until the new setting is given
    // another value above.
    for (const SettingRow& row : kSettingRows) {
        EXPECT_NE(row.text(shown), row.text(AutosaveSettings()))
            << row.name << " is left as default";
    }
    Controls controls;
    FillForm(controls, shown);
    EXPECT_EQ(controls.choices[IDC_SETTINGS_FORMAT],
              (std::vector<std::string>{"png", "jpg", "bmp"}));
    // One setting is shown by two controls that exclude each other, so both are checked: failures
    // only on, all off.
    EXPECT_TRUE(controls.checked[IDC_SETTINGS_NOTIFY_FAILURES]);
    EXPECT_FALSE(controls.checked[IDC_SETTINGS_NOTIFY_ALL]);
    const SettingTexts said = ReadForm(controls);
    // Compared as texts first, before any parsing, so a mistake in filling or reading the controls
    // shows up apart from one in the form's check.
    EXPECT_EQ(said.texts, TextsOf(shown).texts);
    const SettingsFormCheck check = CheckSettingsForm(said, {2026, 12, 17, 12, 0, 1});
    ASSERT_TRUE(check.settings);
    EXPECT_TRUE(SaveAlike(*check.settings, shown));
    EXPECT_TRUE(check.settings->keepEverySnapshot);
}

// A policy's setting is greyed with its second control; the quality is
// read, and enabled, with JPEG only.
TEST(SettingsBinding, PolicyAndTheFormatEnableTheControls) {
    Controls controls;
    FillForm(controls, AutosaveSettings());
    const PolicySet policy{Setting::Folder, Setting::NotifyFailuresOnly};
    // Works from what the controls say at that moment. It has to be called again after a choice
    // changes, as is done below once the format becomes jpg.
    EnableControls(controls, ReadForm(controls), policy);
    EXPECT_FALSE(controls.enabled[IDC_SETTINGS_FOLDER]);
    EXPECT_FALSE(controls.enabled[IDC_SETTINGS_BROWSE]);
    EXPECT_FALSE(controls.enabled[IDC_SETTINGS_NOTIFY_ALL]);
    EXPECT_FALSE(controls.enabled[IDC_SETTINGS_NOTIFY_FAILURES]);
    EXPECT_TRUE(controls.enabled[IDC_SETTINGS_NAME]);
    EXPECT_FALSE(controls.enabled[IDC_SETTINGS_QUALITY]) << "png needs no quality";
    EXPECT_FALSE(controls.enabled[IDC_SETTINGS_QUALITY_LABEL]);
    controls.Choose(IDC_SETTINGS_FORMAT, "jpg");
    EnableControls(controls, ReadForm(controls), policy);
    EXPECT_TRUE(controls.enabled[IDC_SETTINGS_QUALITY]);
    // JPEG is still chosen here, so only the policy can be what disables the quality.
    EnableControls(controls, ReadForm(controls), PolicySet{Setting::JpegQuality});
    EXPECT_FALSE(controls.enabled[IDC_SETTINGS_QUALITY]) << "a policy's quality, with JPEG too";
    // Compares addresses: the Browse button must lead to the very row of the folder field, while
    // the control that shows the next name belongs to no setting and gives null.
    EXPECT_EQ(RowOfControl(IDC_SETTINGS_BROWSE), &RowOf(Setting::Folder));
    EXPECT_EQ(RowOfControl(IDC_SETTINGS_NEXT_NAME), nullptr);
}

// The usage names every option a row gives, with its value and, for a
// value, the default; no line is wider than a console.
TEST(SettingsTable, TheUsageShowsEveryRowsOption) {
    const std::string usage = AutosaveUsage();
    for (const SettingRow& row : kSettingRows) {
        if (row.optionForm == OptionForm::kNone) {
            continue;
        }
        // The option as the usage writes it: its name alone, or its name, a space and the word
        // that stands for its value.
        const std::string option =
            std::string(row.option) + (row.optionValue ? std::string(" ") + row.optionValue : "");
        EXPECT_NE(usage.find("[" + option + "]"), std::string::npos) << option;
        // The line break and two spaces before it tie the match to the start of a description
        // line, and the space after it keeps a longer option with the same beginning from
        // matching.
        EXPECT_NE(usage.find("\n  " + option + " "), std::string::npos) << option;
        // Options of the other forms take no value from the user, so no default is expected in
        // their description.
        if (row.optionForm == OptionForm::kValue || row.optionForm == OptionForm::kPath) {
            EXPECT_NE(usage.find("(default: " + row.DefaultInWords() + ")"), std::string::npos)
                << option;
        }
    }
    EXPECT_NE(usage.find("(default: \"Snapshot %Y-%m-%d %H-%M-%S\")"), std::string::npos);
    for (size_t start = 0, end; start < usage.size(); start = end + 1) {
        end = usage.find('\n', start);
        // The length leaves out the line break. 79 characters leave the last column of an
        // 80-column console free, so that a full line doesn't wrap.
        EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
    }
}
