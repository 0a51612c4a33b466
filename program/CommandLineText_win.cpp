#include <windows.h>

#include <shellapi.h>

#include "CommandLineText.h"
#include "base/Win32Text.h"

// CommandLineToArgvW splits the wide command line by the runtime's rules;
// if it can't, the runtime's own argv is the best there is.
std::vector<std::string> CommandLineText(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr || count != argc) {
        if (wide != nullptr) {
            LocalFree(wide);
        }
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> text;
    for (int i = 0; i < count; ++i) {
        text.push_back(Utf8FromWide(wide[i]));
    }
    LocalFree(wide);
    return text;
}
