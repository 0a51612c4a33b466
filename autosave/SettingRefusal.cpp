#include "SettingRefusal.h"

#include "base/WindowsNames.h"
#include "program/MessageLog.h"

SettingRefusal::SettingRefusal(Reason reason, std::vector<std::string> arguments)
    : reason(reason), arguments(std::move(arguments)) {
    for (std::string& argument : this->arguments) {
        argument = PrintableText(argument);
    }
}

const std::string& SettingRefusal::Argument(size_t index) const {
    static const std::string kNone;
    return index < arguments.size() ? arguments[index] : kNone;
}

SettingRefusal RefusalOfName(const NameProblem& problem) {
    using Reason = SettingRefusal::Reason;
    using Kind = NameProblem::Kind;
    switch (problem.kind) {
        case Kind::kControlCharacter:
            return SettingRefusal(Reason::kNameControlCharacter);
        case Kind::kReservedCharacter:
            return SettingRefusal(Reason::kNameForbiddenCharacter, {problem.text});
        case Kind::kEmpty:
            return SettingRefusal(Reason::kNameEmpty);
        case Kind::kEndsInDotOrSpace:
            return SettingRefusal(Reason::kNameEndsInDotOrSpace, {problem.text});
        case Kind::kDeviceName:
            return SettingRefusal(Reason::kNameDeviceName, {problem.text});
        case Kind::kPartTooLong:
            return SettingRefusal(Reason::kNameTooLong,
                                  {std::to_string(problem.length), std::to_string(kLongestPart)});
        case Kind::kPathTooLong:
            return SettingRefusal(Reason::kFolderTooLong, {std::to_string(problem.length),
                                                           std::to_string(kLongestFolderPath)});
        case Kind::kNotFullPath:
            return SettingRefusal(Reason::kFolderNotFullPath, {problem.text});
    }
    return SettingRefusal(Reason::kNameEmpty);
}

bool IsNameRefusal(const SettingRefusal& refusal) {
    using Reason = SettingRefusal::Reason;
    switch (refusal.reason) {
        case Reason::kNameNoField:
        case Reason::kNameControlCharacter:
        case Reason::kNameForbiddenCharacter:
        case Reason::kNameEmpty:
        case Reason::kNameEndsInDotOrSpace:
        case Reason::kNameDeviceName:
        case Reason::kNameTooLong:
        case Reason::kNameLeavesFolder:
            return true;
        case Reason::kFolderNotFullPath:
        case Reason::kFormatUnknown:
        case Reason::kQualityNotANumber:
        case Reason::kQualityOutOfRange:
        case Reason::kSwitchNotZeroOrOne:
        case Reason::kSwitchNotOnOrOff:
        case Reason::kFolderTooLong:
        case Reason::kFolderVariableNotSet:
        case Reason::kFolderRefusedByWindows:
        case Reason::kPathTooLong:
        case Reason::kStoredAsAnotherKind:
            return false;
    }
    return false;
}

std::string NamePatternWords(const SettingRefusal& refusal) {
    using Reason = SettingRefusal::Reason;
    switch (refusal.reason) {
        case Reason::kNameNoField:
            return "'" + refusal.Argument(0) +
                   "' is no field of a name (the fields are %Y %m %d %H %M %S %j)";
        case Reason::kNameControlCharacter:
            return "a name can't hold a control character";
        case Reason::kNameForbiddenCharacter:
            return "a name can't hold '" + refusal.Argument(0) +
                   "' (Windows forbids < > : \" / \\ | ? * in names)";
        case Reason::kNameEmpty:
            return "the name is empty";
        case Reason::kNameEndsInDotOrSpace:
            return "a name can't end in a dot or a space (Windows drops them): '" +
                   refusal.Argument(0) + "'";
        case Reason::kNameDeviceName:
            return "'" + refusal.Argument(0) + "' is a device's name on Windows, not a file's";
        case Reason::kNameTooLong:
            return "a name can't be longer than " + refusal.Argument(1) +
                   " characters (this one has " + refusal.Argument(0) + ")";
        case Reason::kNameLeavesFolder:
            return "the folders a name holds are made inside the snapshot folder: '" +
                   refusal.Argument(0) + "' starts at a root or a drive, or holds ..";
        // No name's refusals.
        case Reason::kFolderNotFullPath:
        case Reason::kFormatUnknown:
        case Reason::kQualityNotANumber:
        case Reason::kQualityOutOfRange:
        case Reason::kSwitchNotZeroOrOne:
        case Reason::kSwitchNotOnOrOff:
        case Reason::kFolderTooLong:
        case Reason::kFolderVariableNotSet:
        case Reason::kFolderRefusedByWindows:
        case Reason::kPathTooLong:
        case Reason::kStoredAsAnotherKind:
            return {};
    }
    return {};
}
