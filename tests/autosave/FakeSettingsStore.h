#pragma once

// The user's stored settings in a map, with "keep every snapshot" as a fake
// Run value, and an administrator's policy likewise: the one fake of each
// seam of SettingsStore.h.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "SettingsStore.h"
#include "SettingsTable.h"

class FakeSettingsStore : public SettingsStore {
public:
    StoredValue Value(const char* name) const override {
        const auto it = values.find(name);
        return it == values.end() ? StoredValue() : it->second;
    }
    std::string SetText(const char* name, const std::string& value) override {
        writes.push_back(std::string(name) + "=" + value);
        values[name] = Text(value);
        return refusal;
    }
    std::string SetNumber(const char* name, uint32_t value) override {
        writes.push_back(std::string(name) + "=" + std::to_string(value));
        values[name] = Number(value);
        return refusal;
    }
    bool Keeping() const override { return runValue; }
    std::string SetKeeping(bool keep) override {
        writes.push_back(std::string("keep=") + (keep ? "on" : "off"));
        if (refusal.empty()) {
            runValue = keep;
        }
        return refusal;
    }
    std::string DefaultFolder() const override { return kDefaultFolder; }
    std::string FolderRefusal(const std::string& folder) const override {
        const auto it = refusedFolders.find(folder);
        return it == refusedFolders.end() ? std::string() : it->second;
    }

    static StoredValue Text(const std::string& text) {
        StoredValue value;
        value.kind = StoredValue::Kind::kText;
        value.text = text;
        return value;
    }
    static StoredValue Number(uint32_t number) {
        StoredValue value;
        value.kind = StoredValue::Kind::kNumber;
        value.number = number;
        return value;
    }
    static StoredValue Other(const std::string& typeName) {
        StoredValue value;
        value.kind = StoredValue::Kind::kOther;
        value.typeName = typeName;
        return value;
    }

    static constexpr char kDefaultFolder[] = "C:\\Users\\ann\\Pictures\\Kelvaro";
    std::map<std::string, StoredValue> values;
    std::vector<std::string> writes;  // "Name=value", "keep=on|off", in order
    std::string refusal;              // every write's answer
    bool runValue = false;
    // Windows' refusal of a folder, by the folder.
    std::map<std::string, std::string> refusedFolders;
};

class FakePolicy : public PolicyValues {
public:
    explicit FakePolicy(std::string where) : m_where(std::move(where)) {}
    StoredValue Value(const char* name) const override {
        const auto it = values.find(name);
        return it == values.end() ? StoredValue() : it->second;
    }
    std::string Where() const override { return m_where; }

    std::map<std::string, StoredValue> values;

private:
    std::string m_where;
};

// The stored value's name of a setting.
inline const char* Name(Setting setting) {
    return RowOf(setting).name;
}

// What the settings window's controls say when they show `settings`.
inline SettingTexts TextsOf(const AutosaveSettings& settings) {
    SettingTexts texts;
    for (const SettingRow& row : kSettingRows) {
        texts[row.setting] = row.text(settings);
    }
    return texts;
}
