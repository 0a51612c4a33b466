#include "SettingsStore.h"

#include "SettingsTable.h"

namespace {

using Reason = SettingRefusal::Reason;

// The log's words for a refusal of a stored value, after "the setting NAME".
std::string LogWords(const SettingRow& row, const SettingRefusal& refusal) {
    switch (refusal.reason) {
        case Reason::kFolderNotFullPath:
            return "can't be used: '" + refusal.Argument(0) +
                   "' is not a full path such as C:\\Pictures";
        case Reason::kFolderTooLong:
            return "can't be used: its path has " + refusal.Argument(0) +
                   " characters, and Windows makes folders of at most " + refusal.Argument(1);
        case Reason::kFolderVariableNotSet:
            return "can't be used: it names the variable %" + refusal.Argument(0) +
                   "%, which this user hasn't";
        case Reason::kFolderRefusedByWindows:
            return "'" + refusal.Argument(0) + "' can't be used: " + refusal.Argument(1);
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
        case Reason::kPathTooLong:
            return "makes paths of " + refusal.Argument(0) + " characters; Windows opens at most " +
                   refusal.Argument(1);
        case Reason::kNameNoField:
        case Reason::kNameControlCharacter:
        case Reason::kNameForbiddenCharacter:
        case Reason::kNameEmpty:
        case Reason::kNameEndsInDotOrSpace:
        case Reason::kNameDeviceName:
        case Reason::kNameTooLong:
        case Reason::kNameLeavesFolder:
            return (row.setting == Setting::Folder ? "can't be used: " : "can't name files: ") +
                   NamePatternWords(refusal);
    }
    return {};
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
    const std::string stored =
        value.kind == StoredValue::Kind::kText     ? KindInWords(StoredKind::kText)
        : value.kind == StoredValue::Kind::kNumber ? KindInWords(StoredKind::kNumber)
                                                   : value.typeName;
    return SettingRefusal(Reason::kStoredAsAnotherKind, {stored, KindInWords(kind)});
}

// A policy's value as its setting's parser reads it: "keep every snapshot"
// is a number there, 1 or 0.
std::optional<SettingRefusal> PolicyTextOf(const StoredValue& value, const SettingRow& row,
                                           std::string& text) {
    if (row.kind != StoredKind::kKeep) {
        return TextOf(value, row.kind, text);
    }
    std::optional<SettingRefusal> refusal = TextOf(value, StoredKind::kNumber, text);
    if (!refusal && (text == "0" || text == "1")) {
        text = text == "1" ? "on" : "off";
    } else if (!refusal) {
        refusal = SettingRefusal(Reason::kSwitchNotZeroOrOne, {text});
    }
    return refusal;
}

// Why a policy's folder that passed its parser can't be used: a variable
// the user hasn't, or Windows' refusal of it.
std::optional<SettingRefusal> PolicyFolderRefusal(const StoredValue& value,
                                                  const std::string& folder,
                                                  const SettingsStore& store) {
    if (!value.unsetVariable.empty()) {
        return SettingRefusal(Reason::kFolderVariableNotSet, {value.unsetVariable});
    }
    if (const std::string why = store.FolderRefusal(folder); !why.empty()) {
        return SettingRefusal(Reason::kFolderRefusedByWindows, {folder, why});
    }
    return std::nullopt;
}

// The first policy that sets the row usably; true when one did.
bool ReadPolicies(const SettingRow& row, const PolicyList& policies, const SettingsStore& store,
                  AutosaveSettings& settings, std::vector<std::string>& problems) {
    for (const PolicyValues* policy : policies) {
        const StoredValue value = policy->Value(row.name);
        if (value.kind == StoredValue::Kind::kMissing) {
            continue;
        }
        std::string text;
        AutosaveSettings parsed = settings;
        std::optional<SettingRefusal> refusal = PolicyTextOf(value, row, text);
        if (!refusal) {
            refusal = row.parse(text, parsed);
        }
        if (!refusal && row.setting == Setting::Folder) {
            refusal = PolicyFolderRefusal(value, parsed.folder, store);
        }
        if (!refusal) {
            settings = parsed;
            return true;
        }
        problems.push_back("the policy " + policy->Where() + "\\" + row.name + " " +
                           LogWords(row, *refusal) + "; the next source applies");
    }
    return false;
}

void ReadOwnChoice(const SettingRow& row, const SettingsStore& store, AutosaveSettings& settings,
                   std::vector<std::string>& problems) {
    if (row.kind == StoredKind::kKeep) {
        settings.keepEverySnapshot = store.Keeping();
        return;
    }
    const StoredValue value = store.Value(row.name);
    if (value.kind == StoredValue::Kind::kMissing) {
        return;
    }
    std::string text;
    std::optional<SettingRefusal> refusal = TextOf(value, row.kind, text);
    if (!refusal) {
        refusal = row.parse(text, settings);
    }
    if (refusal) {
        problems.push_back(std::string("the setting ") + row.name + " " + LogWords(row, *refusal) +
                           "; using " + row.DefaultInWords());
    }
}

}  // namespace

AutosaveSettings ReadSettings(const SettingsStore& store, std::vector<std::string>& problems) {
    PolicySet none;
    return ReadSettings(store, {}, problems, none);
}

AutosaveSettings ReadSettings(const SettingsStore& store, const PolicyList& policies,
                              std::vector<std::string>& problems, PolicySet& setByPolicy) {
    AutosaveSettings settings;
    for (const SettingRow& row : kSettingRows) {
        if (ReadPolicies(row, policies, store, settings, problems)) {
            setByPolicy.Add(row.setting);
        } else {
            ReadOwnChoice(row, store, settings, problems);
        }
    }
    return settings;
}

std::string StoreSettings(SettingsStore& store, const AutosaveSettings& chosen) {
    return StoreSettings(store, chosen, store.Keeping());
}

std::string StoreSettings(SettingsStore& store, const AutosaveSettings& chosen, bool keptBefore) {
    return StoreSettings(store, chosen, keptBefore, {});
}

std::string StoreSettings(SettingsStore& store, const AutosaveSettings& chosen, bool keptBefore,
                          const PolicySet& setByPolicy) {
    AutosaveSettings stored = chosen;
    if (!stored.folder.empty() && stored.folder == store.DefaultFolder()) {
        stored.folder.clear();
    }
    for (const SettingRow& row : kSettingRows) {
        if (setByPolicy.Sets(row.setting)) {
            continue;
        }
        std::string refused;
        switch (row.kind) {
            case StoredKind::kText:
                refused = store.SetText(row.name, row.text(stored));
                break;
            case StoredKind::kNumber:
                refused = store.SetNumber(row.name, std::stoul(row.text(stored)));
                break;
            case StoredKind::kKeep:
                if (stored.keepEverySnapshot != keptBefore) {
                    refused = store.SetKeeping(stored.keepEverySnapshot);
                }
                break;
        }
        if (!refused.empty()) {
            return refused;
        }
    }
    return {};
}
