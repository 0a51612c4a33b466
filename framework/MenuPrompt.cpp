/*
 * Maps menu commands to their prompt strings and cuts out the status-bar part.
 */
#include "MenuPrompt.h"

namespace {
constexpr unsigned kFirstSystemCommand = 0xF000;  // SC_SIZE
constexpr unsigned kFirstSystemPrompt = 0xEF00;   // its prompt
}  // namespace

unsigned PromptStringId(unsigned commandId, bool fromSystemMenu) {
    if (fromSystemMenu && commandId >= kFirstSystemCommand) {
        // SC_CLOSE, 0xF060, gives 0xEF00 + (0x60 >> 4) = 0xEF06.
        return kFirstSystemPrompt + ((commandId - kFirstSystemCommand) >> 4);
    }
    return commandId;
}

std::string PromptText(const std::string& resourceString) {
    // Without a newline, find returns npos and the whole string is kept.
    return resourceString.substr(0, resourceString.find('\n'));
}
