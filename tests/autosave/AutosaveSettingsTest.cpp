// The owner's stored settings and the settings window's fields: what is
// read back, what is refused and why, and the name the next snapshot gets.
#include "SettingsForm.h"
#include "SettingsStore.h"
#include "SettingsTable.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The user's values, and "keep every snapshot" as a fake Run value.
class MapStore : public SettingsStore {
public:
    StoredValue Value(const char* name) const override {
        StoredValue value;
        if (const auto it = texts.find(name); it != texts.end()) {
            value.kind = StoredValue::Kind::kText;
            value.text = it->second;
        } else if (const auto at = numbers.find(name); at != numbers.end()) {
            value.kind = StoredValue::Kind::kNumber;
            value.number = at->second;
        } else if (others.count(name) != 0) {
            value.kind = StoredValue::Kind::kOther;
            value.typeName = others.at(name);
        }
        return value;
    }
    std::string SetText(const char* name, const std::string& value) override {
        texts[name] = value;
        return refusal;
    }
    std::string SetNumber(const char* name, uint32_t value) override {
        numbers[name] = value;
        return refusal;
    }
    bool Keeping() const override { return runValue; }
    std::string SetKeeping(bool keep) override {
        ++switches;
        if (refusal.empty()) {
            runValue = keep;
        }
        return refusal;
    }
    std::string DefaultFolder() const override { return "C:\\Users\\ann\\Pictures\\Kelvaro"; }
    std::string FolderRefusal(const std::string&) const override { return {}; }

    std::map<std::string, std::string> texts;
    std::map<std::string, uint32_t> numbers;
    std::map<std::string, std::string> others;
    std::string refusal;
    bool runValue = false;
    int switches = 0;
};

const LocalTime kNoon = {2026, 12, 17, 12, 5, 9};

}  // namespace

TEST(AutosaveSettings, NothingStoredReadsAsTheDefaults) {
    std::vector<std::string> problems;
    const AutosaveSettings read = ReadSettings(MapStore(), problems);
    const AutosaveSettings defaults;
    EXPECT_EQ(read.folder, defaults.folder);
    EXPECT_EQ(read.format, ImageFileFormat::png);
    EXPECT_EQ(read.quality, 95);
    EXPECT_EQ(read.name, kDefaultNamePattern);
    EXPECT_FALSE(read.quiet);
    EXPECT_FALSE(read.alsoShow);
    EXPECT_TRUE(problems.empty());
}

TEST(AutosaveSettings, WhatIsStoredIsReadBack) {
    AutosaveSettings chosen;
    chosen.folder = "D:\\Camera\\Снимки";
    chosen.format = ImageFileFormat::jpg;
    chosen.quality = 90;
    chosen.name = "Cam %Y%m%d-%H%M%S";
    chosen.quiet = true;
    chosen.alsoShow = true;
    MapStore store;
    ASSERT_EQ(StoreSettings(store, chosen), "");
    std::vector<std::string> problems;
    const AutosaveSettings read = ReadSettings(store, problems);
    EXPECT_EQ(read.folder, chosen.folder);
    EXPECT_EQ(read.format, chosen.format);
    EXPECT_EQ(read.quality, chosen.quality);
    EXPECT_EQ(read.name, chosen.name);
    EXPECT_TRUE(read.quiet);
    EXPECT_TRUE(read.alsoShow);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(store.texts[kFormatSetting], "jpg");
}

TEST(AutosaveSettings, AStoreThatRefusesSaysWhy) {
    MapStore store;
    store.refusal = "cannot write HKCU\\Software\\Kelvaro: Access is denied.";
    EXPECT_EQ(StoreSettings(store, AutosaveSettings()), store.refusal);
}

// Any program of the user may write the key: each value that can't be used
// is named in the log, and its default stands while the others are read.
TEST(AutosaveSettings, AnUnusableValueIsNamedAndItsDefaultUsed) {
    struct Case {
        const char* name;
        std::optional<std::string> text;
        std::optional<uint32_t> number;
        const char* problem;
    };
    const Case cases[] = {
        {kFolderSetting,
         "Pictures\\Cam",
         {},
         "the setting Folder can't be used: 'Pictures\\Cam' is not a full path"},
        {kFolderSetting, "\\\\?\\C:\\x", {}, "not a full path"},
        {kFormatSetting, "gif", {}, "the setting Format is 'gif', not png, jpg or bmp; using png"},
        {kQualitySetting, {}, 0, "the setting JpegQuality is 0, not 1 to 100; using 95"},
        {kQualitySetting, {}, 101, "is 101, not 1 to 100"},
        {kNamePatternSetting, "Snap %Q", {}, "the setting NamePattern can't name files: '%Q'"},
        {kNamePatternSetting, "CON", {}, "is a device's name"},
        {kNamePatternSetting, "a\x01b<", {}, "can't name files"},
        {kFailuresOnlySetting, {}, 2, "the setting NotifyFailuresOnly is 2, not 0 or 1; using 0"},
        {kAlsoShowSetting, {}, 7, "the setting AlsoShow is 7"},
    };
    for (const Case& c : cases) {
        MapStore store;
        store.texts[kFormatSetting] = "bmp";
        if (c.text) {
            store.texts[c.name] = *c.text;
        }
        if (c.number) {
            store.numbers[c.name] = *c.number;
        }
        std::vector<std::string> problems;
        const AutosaveSettings read = ReadSettings(store, problems);
        ASSERT_EQ(problems.size(), 1u) << c.name;
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
        EXPECT_EQ(problems[0].find('\x01'), std::string::npos)
            << "a control character reached the log";
        const AutosaveSettings defaults;
        EXPECT_EQ(read.folder, defaults.folder);
        EXPECT_EQ(read.quality, defaults.quality);
        EXPECT_EQ(read.name, defaults.name);
        EXPECT_FALSE(read.quiet || read.alsoShow);
        if (std::string(c.name) != kFormatSetting) {
            EXPECT_EQ(read.format, ImageFileFormat::bmp) << "the other values are read";
        }
    }
}

TEST(SettingsForm, UsableFieldsMakeTheSettingsAndNameTheNextSnapshot) {
    SettingsFormFields fields;
    fields.folder = "\\\\server\\share\\Snapshots";
    fields.format = ImageFileFormat::jpg;
    fields.quality = "90";
    fields.namePattern = "Desk %Y-%m-%d %H%M%S";
    fields.alsoShow = true;
    const SettingsFormCheck check = CheckSettingsForm(fields, kNoon);
    ASSERT_TRUE(check.options) << check.problem;
    EXPECT_EQ(check.problem, "");
    EXPECT_EQ(check.nextName, "Desk 2026-12-17 120509.jpg");
    EXPECT_EQ(check.options->folder, fields.folder);
    EXPECT_EQ(check.options->quality, 90);
    EXPECT_TRUE(check.options->alsoShow);
    EXPECT_FALSE(check.options->quiet);
}

// The reason shows beside the fields and OK stays disabled while there is
// one; the next name shows whenever the pattern can name files.
TEST(SettingsForm, FieldsThatCantBeUsedSayWhy) {
    struct Case {
        std::string folder;
        ImageFileFormat format;
        std::string quality;
        std::string pattern;
        const char* problem;
        const char* nextName;
    };
    const Case cases[] = {
        {"", ImageFileFormat::png, "95", "Snap %H", "Choose a folder for the snapshots.",
         "Snap 12.png"},
        {"snaps", ImageFileFormat::png, "95", "Snap %H",
         "The folder 'snaps' is not a full path such as C:\\Pictures.", "Snap 12.png"},
        {"C:\\S", ImageFileFormat::png, "95", "Snap %Q", "The name pattern can't name files: '%Q'",
         ""},
        {"C:\\S", ImageFileFormat::png, "95", "Snap %H.",
         "The name pattern can't name files: a name can't end in a dot", ""},
        {"C:\\S", ImageFileFormat::png, "95", "a/b", "The name pattern can't name files:", ""},
        {"C:\\S", ImageFileFormat::jpg, "0", "Snap", "The JPEG quality is a number from 1 to 100.",
         "Snap.jpg"},
        {"C:\\S", ImageFileFormat::jpg, "", "Snap", "The JPEG quality is a number from 1 to 100.",
         "Snap.jpg"},
        {"C:\\S", ImageFileFormat::jpg, "9x", "Snap", "The JPEG quality", "Snap.jpg"},
        {"C:\\S", ImageFileFormat::jpg, "1000", "Snap", "The JPEG quality", "Snap.jpg"},
    };
    for (const Case& c : cases) {
        SettingsFormFields fields;
        fields.folder = c.folder;
        fields.format = c.format;
        fields.quality = c.quality;
        fields.namePattern = c.pattern;
        const SettingsFormCheck check = CheckSettingsForm(fields, kNoon);
        EXPECT_FALSE(check.options) << c.pattern;
        EXPECT_EQ(check.problem.rfind(c.problem, 0), 0u) << check.problem;
        EXPECT_EQ(check.nextName, c.nextName) << c.pattern;
    }
}

TEST(SettingsForm, AQualityIsOnlyReadForJpeg) {
    SettingsFormFields fields;
    fields.folder = "C:\\S";
    fields.format = ImageFileFormat::png;
    fields.quality = "";
    fields.namePattern = kDefaultNamePattern;
    fields.failuresOnly = true;
    const SettingsFormCheck check = CheckSettingsForm(fields, kNoon);
    ASSERT_TRUE(check.options) << check.problem;
    EXPECT_EQ(check.options->quality, 95);
    EXPECT_TRUE(check.options->quiet);
    EXPECT_EQ(check.nextName, "Snapshot 2026-12-17 12-05-09.png");
}
