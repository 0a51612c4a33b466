// The owner's stored settings and the settings window's fields: what is
// read back, what is refused and why, and the name the next snapshot gets.
#include "FakeSettingsStore.h"
#include "SettingsForm.h"
#include "SettingsStore.h"
#include "SettingsTable.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Checks the two ways the owner's choices become an AutosaveSettings: from a store, through
// StoreSettings and ReadSettings, and from the window's control texts, through CheckSettingsForm.
// The store side is lenient: an unusable value costs one line in `problems` and falls back to its
// default, while the rest is kept. The form is strict: one unusable control yields no settings at
// all, only the problem and the control it belongs to. Each test builds its own store or texts, so
// they share only this fixed time, whose minute 5 and second 9 differ and show whether names pad
// to two digits.
const LocalTime kNoon = {2026, 12, 17, 12, 5, 9};

}  // namespace

// The fake's map is empty, so each lookup answers a default StoredValue. A missing value must not
// count as a problem, or a first start would fill the log.
TEST(AutosaveSettings, NothingStoredReadsAsTheDefaults) {
    std::vector<std::string> problems;
    const AutosaveSettings read = ReadSettings(FakeSettingsStore(), problems);
    const AutosaveSettings defaults;
    EXPECT_EQ(read.folder, defaults.folder);
    EXPECT_EQ(read.format, ImageFileFormat::png);
    EXPECT_EQ(read.jpegQuality, 95);
    EXPECT_EQ(read.namePattern, kDefaultNamePattern);
    EXPECT_FALSE(read.notifyFailuresOnly);
    EXPECT_FALSE(read.alsoShow);
    EXPECT_TRUE(problems.empty());
}

TEST(AutosaveSettings, WhatIsStoredIsReadBack) {
    // Format, quality, pattern and both flags are set away from their defaults, so a value lost on
    // the way would come back as its default and fail below. The folder also carries Cyrillic
    // letters through the round trip.
    AutosaveSettings chosen;
    chosen.folder = "D:\\Camera\\Снимки";
    chosen.format = ImageFileFormat::jpg;
    chosen.jpegQuality = 90;
    chosen.namePattern = "Cam %Y%m%d-%H%M%S";
    chosen.notifyFailuresOnly = true;
    chosen.alsoShow = true;
    FakeSettingsStore store;
    ASSERT_EQ(StoreSettings(store, chosen), "");
    std::vector<std::string> problems;
    const AutosaveSettings read = ReadSettings(store, problems);
    EXPECT_EQ(read.folder, chosen.folder);
    EXPECT_EQ(read.format, chosen.format);
    EXPECT_EQ(read.jpegQuality, chosen.jpegQuality);
    EXPECT_EQ(read.namePattern, chosen.namePattern);
    EXPECT_TRUE(read.notifyFailuresOnly);
    EXPECT_TRUE(read.alsoShow);
    EXPECT_TRUE(problems.empty());
    // Pins the stored form of the format: a word, not the enum's number, so reordering
    // ImageFileFormat can't change what an existing value means.
    EXPECT_EQ(store.values[Name(Setting::Format)].text, "jpg");
}

// The fake keeps each value even while it refuses, so this proves only that the store's own words
// come back unchanged, not that nothing was written.
TEST(AutosaveSettings, AStoreThatRefusesSaysWhy) {
    FakeSettingsStore store;
    store.refusal = "cannot write HKCU\\Software\\Kelvaro: Access is denied.";
    EXPECT_EQ(StoreSettings(store, AutosaveSettings()), store.refusal);
}

// Any program of the user may write the key: each value that can't be used
// is named in the log, and its default stands while the others are read.
TEST(AutosaveSettings, AnUnusableValueIsNamedAndItsDefaultUsed) {
    // A row fills either `text` or `number`, which picks the kind of value stored. `problem` need
    // only be part of the logged line, so some rows give the whole sentence and others just its
    // telling words.
    struct Case {
        const char* name;
        std::optional<std::string> text;
        std::optional<uint32_t> number;
        const char* problem;
    };
    // Numbers sit just outside their limits: 0 and 101 for a quality of 1 to 100, and 2 for a flag
    // that takes 0 or 1.
    const Case cases[] = {
        {Name(Setting::Folder),
         "Pictures\\Cam",
         {},
         "the setting Folder can't be used: 'Pictures\\Cam' is not a full path"},
        {Name(Setting::Folder), "\\\\?\\C:\\x", {}, "not a full path"},
        {Name(Setting::Format),
         "gif",
         {},
         "the setting Format is 'gif', not png, jpg or bmp; using png"},
        {Name(Setting::JpegQuality), {}, 0, "the setting JpegQuality is 0, not 1 to 100; using 95"},
        {Name(Setting::JpegQuality), {}, 101, "is 101, not 1 to 100"},
        {Name(Setting::NamePattern),
         "Snap %Q",
         {},
         "the setting NamePattern can't name files: '%Q'"},
        {Name(Setting::NamePattern), "CON", {}, "is a device's name"},
        {Name(Setting::NamePattern), "a\x01b<", {}, "can't name files"},
        {Name(Setting::NotifyFailuresOnly),
         {},
         2,
         "the setting NotifyFailuresOnly is 2, not 0 or 1; using 0"},
        {Name(Setting::AlsoShow), {}, 7, "the setting AlsoShow is 7"},
    };
    for (const Case& c : cases) {
        FakeSettingsStore store;
        // A usable value other than the default png, so that reading bmp back proves one bad value
        // doesn't stop the others. The row for Format itself overwrites it with gif.
        store.values[Name(Setting::Format)] = FakeSettingsStore::Text("bmp");
        if (c.text) {
            store.values[c.name] = FakeSettingsStore::Text(*c.text);
        }
        // Tests whether a number is given, not its value: the quality row with 0 still stores its
        // 0.
        if (c.number) {
            store.values[c.name] = FakeSettingsStore::Number(*c.number);
        }
        std::vector<std::string> problems;
        const AutosaveSettings read = ReadSettings(store, problems);
        // Stops the test here if the count is off, since problems[0] is read next. Exactly one
        // also means the usable bmp raised no complaint.
        ASSERT_EQ(problems.size(), 1u) << c.name;
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
        EXPECT_EQ(problems[0].find('\x01'), std::string::npos)
            << "a control character reached the log";
        const AutosaveSettings defaults;
        EXPECT_EQ(read.folder, defaults.folder);
        EXPECT_EQ(read.jpegQuality, defaults.jpegQuality);
        EXPECT_EQ(read.namePattern, defaults.namePattern);
        EXPECT_FALSE(read.notifyFailuresOnly || read.alsoShow);
        // Compared as std::string, by content, since both sides are plain char pointers. The gif
        // row is left out because it replaced the bmp and falls back to png.
        if (std::string(c.name) != Name(Setting::Format)) {
            EXPECT_EQ(read.format, ImageFileFormat::bmp) << "the other values are read";
        }
    }
}

namespace {

// The window's controls as text: a folder, a format, a quality and a name
// pattern over the defaults.
SettingTexts Controls(const std::string& folder, const std::string& format,
                      const std::string& quality, const std::string& pattern) {
    // Starting from the defaults' own texts gives the two flags usable values, so a test's outcome
    // hangs on the four arguments alone.
    SettingTexts texts = TextsOf(AutosaveSettings());
    texts[Setting::Folder] = folder;
    texts[Setting::Format] = format;
    texts[Setting::JpegQuality] = quality;
    texts[Setting::NamePattern] = pattern;
    return texts;
}

}  // namespace

TEST(SettingsForm, UsableControlsMakeTheSettingsAndNameTheNextSnapshot) {
    SettingTexts texts =
        Controls("\\\\server\\share\\Snapshots", "jpg", "90", "Desk %Y-%m-%d %H%M%S");
    texts[Setting::AlsoShow] = "1";
    const SettingsFormCheck check = CheckSettingsForm(texts, kNoon);
    ASSERT_TRUE(check.settings);
    EXPECT_FALSE(check.problem);
    // With kNoon at 12:05:09, %H%M%S gives 120509, and the extension follows the chosen format,
    // not the pattern.
    EXPECT_EQ(check.nextName, "Desk 2026-12-17 120509.jpg");
    EXPECT_EQ(check.settings->folder, texts[Setting::Folder]);
    EXPECT_EQ(check.settings->jpegQuality, 90);
    EXPECT_TRUE(check.settings->alsoShow);
    EXPECT_FALSE(check.settings->notifyFailuresOnly);
}

// The reason shows beside the controls and OK stays disabled while there
// is one; the next name shows whenever the pattern can name files.
TEST(SettingsForm, ControlsThatCantBeUsedSayWhy) {
    using Reason = SettingRefusal::Reason;
    struct Case {
        std::string folder;
        const char* format;
        std::string quality;
        std::string pattern;
        Setting setting;               // where the problem shows
        std::optional<Reason> reason;  // none: the folder is empty
        const char* nextName;
    };
    // Each row spoils one control only, so the expected problem doesn't depend on the order of the
    // checks. For the quality, 1000 is a number out of range, while 9x is no number at all rather
    // than a 9.
    const Case cases[] = {
        {"", "png", "95", "Snap %H", Setting::Folder, {}, "Snap 12.png"},
        {"snaps", "png", "95", "Snap %H", Setting::Folder, Reason::kFolderNotFullPath,
         "Snap 12.png"},
        {"C:\\S", "png", "95", "Snap %Q", Setting::NamePattern, Reason::kNameNoField, ""},
        {"C:\\S", "png", "95", "Snap %H.", Setting::NamePattern, Reason::kNameEndsInDotOrSpace, ""},
        {"C:\\S", "png", "95", "a/b", Setting::NamePattern, Reason::kNameForbiddenCharacter, ""},
        {"C:\\S", "jpg", "0", "Snap", Setting::JpegQuality, Reason::kQualityOutOfRange, "Snap.jpg"},
        {"C:\\S", "jpg", "", "Snap", Setting::JpegQuality, Reason::kQualityNotANumber, "Snap.jpg"},
        {"C:\\S", "jpg", "9x", "Snap", Setting::JpegQuality, Reason::kQualityNotANumber,
         "Snap.jpg"},
        {"C:\\S", "jpg", "1000", "Snap", Setting::JpegQuality, Reason::kQualityOutOfRange,
         "Snap.jpg"},
    };
    for (const Case& c : cases) {
        const SettingsFormCheck check =
            CheckSettingsForm(Controls(c.folder, c.format, c.quality, c.pattern), kNoon);
        EXPECT_FALSE(check.settings) << c.pattern;
        ASSERT_TRUE(check.problem) << c.pattern;
        EXPECT_EQ(check.problem->setting, c.setting) << c.pattern;
        // An empty folder is a problem without a refusal, so whether there is a reason is compared
        // first. EXPECT doesn't stop the loop, hence the second test before both are dereferenced.
        EXPECT_EQ(check.problem->refusal.has_value(), c.reason.has_value()) << c.pattern;
        if (c.reason && check.problem->refusal) {
            EXPECT_EQ(check.problem->refusal->reason, *c.reason) << c.pattern;
        }
        EXPECT_EQ(check.nextName, c.nextName) << c.pattern;
    }
}

// The same empty quality that is refused for jpg above passes for png, and the settings then carry
// the default 95 instead of a value from the control.
TEST(SettingsForm, AQualityIsOnlyReadForJpeg) {
    SettingTexts texts = Controls("C:\\S", "png", "", kDefaultNamePattern);
    texts[Setting::NotifyFailuresOnly] = "1";
    const SettingsFormCheck check = CheckSettingsForm(texts, kNoon);
    ASSERT_TRUE(check.settings);
    EXPECT_EQ(check.settings->jpegQuality, 95);
    EXPECT_TRUE(check.settings->notifyFailuresOnly);
    EXPECT_EQ(check.nextName, "Snapshot 2026-12-17 12-05-09.png");
}
