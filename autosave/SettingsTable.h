#pragma once

// The settings' rows (SettingRows.h) as the table every reader walks: the
// stored value, a policy, the command line and the settings window each
// reach a setting through its row, which reads text into the settings
// (its codec) or says why it can't. Readers differ only in how they word a
// refusal.

#include <bitset>
#include <initializer_list>
#include <optional>
#include <string>

#include "AutosaveSettings.h"
#include "SettingRefusal.h"

// How a setting is kept for the user.
enum class StoredKind {
    kText,    // REG_SZ
    kNumber,  // REG_DWORD, read as its decimal digits
    kKeep,    // the user's Run value and the opt-out (Autostart); a policy's
              // is a number, 1 or 0
};

// How the command line gives a setting.
enum class OptionForm {
    kNone,       // it doesn't
    kValue,      // --option VALUE
    kPath,       // --option DIR, made absolute against the working folder
    kFlag,       // --option, which gives the switch's on
    kFlagOff,    // --no-option, which gives the switch's off
    kAutostart,  // --option VALUE, which stores the settings given and
                 // starts or stops keeping every snapshot
};

// The settings window's control of a setting.
enum class ControlKind {
    kEdit,       // its text as typed
    kChoice,     // a list box of its codec's choices
    kCheck,      // a check box: on or off
    kRadioPair,  // off the first button, on the second
};

struct SettingRow {
    Setting setting;
    const char* name;  // the stored value's and the policy's
    StoredKind kind;
    const char* defaultText;     // as the parser reads it
    const char* defaultInWords;  // for the log's "using ..."; null: the default itself
    // Puts `text` into `settings`, or says why it can't.
    std::optional<SettingRefusal> (*parse)(const std::string& text, AutosaveSettings& settings);
    // The setting of `settings` as text that `parse` reads back.
    std::string (*text)(const AutosaveSettings& settings);
    const char* on;  // a switch's texts; null for others
    const char* off;
    const char* const* choices;  // a few choices' texts, null-ended; or null
    OptionForm optionForm;
    const char* option;       // "--folder"
    const char* optionValue;  // "DIR"
    const char* help;         // lines, after the option in the usage
    ControlKind control;
    int controlId;
    int secondControlId;  // 0 for none
    // Whether the window reads the control, by what the others say; null:
    // always.
    bool (*appliesWhen)(const SettingTexts& texts);

    // The default for the log's "using ...".
    std::string DefaultInWords() const;
};

extern const SettingRow kSettingRows[kSettingCount];

const SettingRow& RowOf(Setting setting);

// Whether two settings save and tell alike, whatever they say of keeping
// every snapshot: each setting stored but in the Run value the same.
bool SaveAlike(const AutosaveSettings& a, const AutosaveSettings& b);

// Whether the window reads the JPEG quality: when the format is JPEG.
bool IsJpeg(const SettingTexts& texts);

// The settings an administrator's policy sets.
class PolicySet {
public:
    PolicySet() = default;
    PolicySet(std::initializer_list<Setting> settings);
    void Add(Setting setting) { m_set.set(static_cast<size_t>(setting)); }
    bool Sets(Setting setting) const { return m_set.test(static_cast<size_t>(setting)); }
    bool Empty() const { return m_set.none(); }
    bool operator==(const PolicySet& other) const { return m_set == other.m_set; }

private:
    std::bitset<kSettingCount> m_set;
};
