#include <windows.h>

#include "WideText.h"
#include "base/SystemErrorText.h"

namespace {

// The system's words in UTF-8, like every other text of the programs; ""
// when it has none in that language.
std::string WordsIn(long error, DWORD language) {
    wchar_t text[512] = {};
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, static_cast<DWORD>(error), language, text,
                                        sizeof text / sizeof text[0], nullptr);
    std::string message = Utf8FromWide(std::wstring(text, length));
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.')) {
        message.pop_back();
    }
    return message;
}

}  // namespace

// English where Windows has English words (an English Windows, or one with
// the English language files), its own language's otherwise.
std::string SystemErrorText(long error) {
    std::string words = WordsIn(error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    if (words.empty()) {
        words = WordsIn(error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT));
    }
    return words.empty() ? std::string("unknown error") : words;
}

std::string SystemErrorTextForUser(long error) {
    const std::string words = WordsIn(error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT));
    return words.empty() ? SystemErrorText(error) : words;
}
