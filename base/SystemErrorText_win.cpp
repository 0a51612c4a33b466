/*
 * Asks Windows for an error's message as UTF-16, converts it to UTF-8 and trims its end, falling
 * back to fixed words when nothing is left.
 */
#include <windows.h>

#include "SystemErrorText.h"
#include "Win32Text.h"

// The system's words in UTF-8, like every other text of the programs.
std::string SystemErrorText(long error) {
    wchar_t text[512] = {};
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(error), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text,
                       sizeof text / sizeof text[0], nullptr);
    // A failed lookup returns length 0, so the string is empty here and the fallback below
    // applies.
    std::string message = Utf8FromWide(std::wstring(text, length));
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.')) {
        message.pop_back();
    }
    return message.empty() ? std::string("unknown error") : message;
}
