#pragma once

// Why a setting's text can't be used: an id and its arguments, which each
// reader puts into its own words (the log's and the command line's are
// English; the settings window's are the user's language). Arguments come
// from outside (a stored value, a typed field) and are made printable:
// control characters become '?'.

#include <string>
#include <vector>

struct NameProblem;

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
        kNameEndsInDotOrSpace,    // %1 the name, or the folder's part
        kNameDeviceName,          // %1 the name the pattern gives, or the folder's part
        kNameTooLong,             // %1 its length, %2 the longest it may be
        kNameLeavesFolder,        // %1 the name: a root, a drive or ".." in its folders
        kFolderTooLong,           // %1 its length, %2 the longest it may be
        kFolderVariableNotSet,    // %1 the variable a policy's folder names
        kFolderRefusedByWindows,  // %1 the folder, %2 why, in Windows' words
        kPathTooLong,             // %1 the length of a picture's path, %2 the longest
        kStoredAsAnotherKind,     // %1 the kind stored, %2 the kind the setting is
    };
    Reason reason;
    std::vector<std::string> arguments;

    SettingRefusal(Reason reason, std::vector<std::string> arguments = {});
    const std::string& Argument(size_t index) const;
};

// Windows' refusal of a name (base/WindowsNames.h) as a setting's: a name
// pattern's, or a part's of a folder.
SettingRefusal RefusalOfName(const NameProblem& problem);

// Whether a refusal says why Windows can't use a name, which the name
// pattern and the folder share.
bool IsNameRefusal(const SettingRefusal& refusal);

// The refusal of a name in English, as the log and the command line say
// it: "'%Q' is no field of a name (the fields are ...)".
std::string NamePatternWords(const SettingRefusal& refusal);
