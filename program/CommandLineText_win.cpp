#include <windows.h>

#include <shellapi.h>

#include "CommandLineText.h"
#include "base/win32/Handles.h"
#include "base/win32/WideText.h"

// CommandLineToArgvW splits the wide command line by the runtime's rules;
// if it can't, the runtime's own argv is the best there is.
std::vector<std::string> CommandLineText(int argc, char** argv) {
    int count = 0;
    const UniqueLocal<LPWSTR> wide(CommandLineToArgvW(GetCommandLineW(), &count));
    if (!wide || count != argc) {
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> text;
    for (int i = 0; i < count; ++i) {
        text.push_back(Utf8FromWide(wide.Get()[i]));
    }
    return text;
}
