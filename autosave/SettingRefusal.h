#pragma once

// Why a setting's text can't be used: an id and its arguments, which each
// reader puts into its own words (the log's and the command line's are
// English; the settings window's are the user's language). Arguments come
// from outside (a stored value, a typed field) and are made printable:
// control characters become '?'.

#include <string>
#include <vector>

struct SettingRefusal {
    enum class Reason {
        kFolderNotFullPath,       // %1 the folder
        kFormatUnknown,           // %1 the text
        kQualityNotANumber,       // %1 the text
        kQualityOutOfRange,       // %1 the number
        kSwitchNotZeroOrOne,      // %1 the text
        kSwitchNotOnOrOff,        // %1 the text
        kNameNoField,             // %1 the '%' and what follows it
        kNameControlCharacter,    //
        kNameForbiddenCharacter,  // %1 the character
        kNameEmpty,               //
        kNameEndsInDotOrSpace,    //
        kNameDeviceName,          // %1 the name the pattern gives
        kStoredAsAnotherKind,     // %1 the kind stored, %2 the kind the setting is
    };
    Reason reason;
    std::vector<std::string> arguments;

    SettingRefusal(Reason reason, std::vector<std::string> arguments = {});
    const std::string& Argument(size_t index) const;
};

// The refusal of a name pattern in English, as the log and the command line
// say it: "'%Q' is no field of a name (the fields are ...)".
std::string NamePatternWords(const SettingRefusal& refusal);
