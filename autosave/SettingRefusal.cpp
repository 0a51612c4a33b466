#include "SettingRefusal.h"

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
            return "a name can't end in a dot or a space (Windows drops them)";
        case Reason::kNameDeviceName:
            return "'" + refusal.Argument(0) + "' is a device's name on Windows, not a file's";
        default:
            return {};
    }
}
