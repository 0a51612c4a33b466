#pragma once

// Status-bar prompts of menu commands. A command's prompt is the string
// resource with the command's ID; the part before "\n" is shown while the
// command is highlighted. System menu commands (SC_SIZE 0xF000 ... in steps
// of 0x10) take their prompts from the strings 0xEF00 onwards.

#include <string>

constexpr unsigned kIdleMessageId = 0xE001;  // "Ready"

// The string ID of the prompt for a highlighted menu item.
unsigned PromptStringId(unsigned commandId, bool fromSystemMenu);

// The status-bar part of a prompt string.
std::string PromptText(const std::string& resourceString);
