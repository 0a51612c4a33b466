#include "SettingsStore.h"

#include "SettingsTable.h"

namespace {

using Reason = SettingRefusal::Reason;

// The log's words for a refusal of a stored value, after "the setting NAME".
std::string LogWords(const SettingRefusal& refusal) {
    switch (refusal.reason) {
        case Reason::kFolderNotFullPath:
            return "can't be used: '" + refusal.Argument(0) +
                   "' is not a full path such as C:\\Pictures";
        case Reason::kFormatUnknown:
            return "is '" + refusal.Argument(0) + "', not png, jpg or bmp";
        case Reason::kQualityNotANumber:
            return "is '" + refusal.Argument(0) + "', not a number from 1 to 100";
        case Reason::kQualityOutOfRange:
            return "is " + refusal.Argument(0) + ", not 1 to 100";
        case Reason::kSwitchNotZeroOrOne:
            return "is " + refusal.Argument(0) + ", not 0 or 1";
        case Reason::kSwitchNotOnOrOff:
            return "is '" + refusal.Argument(0) + "', not on or off";
        case Reason::kStoredAsAnotherKind:
            return "is stored as " + refusal.Argument(0) + ", not as " + refusal.Argument(1);
        default:
            return "can't name files: " + NamePatternWords(refusal);
    }
}

const char* KindInWords(StoredKind kind) {
    return kind == StoredKind::kNumber ? "a number (REG_DWORD)" : "text (REG_SZ)";
}

// The stored value as its parser reads it, or why it isn't of its kind.
std::optional<SettingRefusal> TextOf(const StoredValue& value, StoredKind kind, std::string& text) {
    if (kind == StoredKind::kText && value.kind == StoredValue::Kind::kText) {
        text = value.text;
        return std::nullopt;
    }
    if (kind == StoredKind::kNumber && value.kind == StoredValue::Kind::kNumber) {
        text = std::to_string(value.number);
        return std::nullopt;
    }
    const std::string stored = value.kind == StoredValue::Kind::kText     ? "text (REG_SZ)"
                               : value.kind == StoredValue::Kind::kNumber ? "a number (REG_DWORD)"
                                                                          : value.typeName;
    return SettingRefusal(Reason::kStoredAsAnotherKind, {stored, KindInWords(kind)});
}

}  // namespace

AutosaveSettings ReadSettings(const SettingsStore& store, std::vector<std::string>& problems) {
    AutosaveSettings settings;
    for (const SettingRow& row : kSettingRows) {
        if (row.kind == StoredKind::kKeep) {
            settings.keep = store.Keeping();
            continue;
        }
        const StoredValue value = store.Value(row.name);
        if (value.kind == StoredValue::Kind::kMissing) {
            continue;
        }
        std::string text;
        std::optional<SettingRefusal> refusal = TextOf(value, row.kind, text);
        if (!refusal) {
            refusal = row.parse(text, settings);
        }
        if (refusal) {
            problems.push_back(std::string("the setting ") + row.name + " " + LogWords(*refusal) +
                               "; using " + row.defaultInWords);
        }
    }
    return settings;
}

std::string StoreSettings(SettingsStore& store, const AutosaveSettings& chosen) {
    return StoreSettings(store, chosen, store.Keeping());
}

std::string StoreSettings(SettingsStore& store, const AutosaveSettings& chosen, bool keptBefore) {
    AutosaveSettings stored = chosen;
    if (!stored.folder.empty() && stored.folder == store.DefaultFolder()) {
        stored.folder.clear();
    }
    for (const SettingRow& row : kSettingRows) {
        std::string refused;
        switch (row.kind) {
            case StoredKind::kText:
                refused = store.SetText(row.name, row.text(stored));
                break;
            case StoredKind::kNumber:
                refused = store.SetNumber(row.name, std::stoul(row.text(stored)));
                break;
            case StoredKind::kKeep:
                if (stored.keep != keptBefore) {
                    refused = store.SetKeeping(stored.keep);
                }
                break;
        }
        if (!refused.empty()) {
            return refused;
        }
    }
    return {};
}
