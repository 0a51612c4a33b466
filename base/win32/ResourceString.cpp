#include "ResourceString.h"

#include <windows.h>

#include "WideText.h"
#include "base/FormatText.h"

std::string ResourceString(unsigned id, void* module) {
    const wchar_t* text = nullptr;
    // With no buffer, LoadString hands out the resource's own text, which
    // is not terminated.
    const int length =
        LoadStringW(module != nullptr ? static_cast<HINSTANCE>(module) : GetModuleHandleW(nullptr),
                    id, reinterpret_cast<LPWSTR>(&text), 0);
    return length > 0 ? Utf8FromWide(std::wstring(text, static_cast<size_t>(length))) : "";
}

std::string ResourceText(unsigned id, const std::vector<std::string>& arguments, void* module) {
    return FormatText(ResourceString(id, module), arguments);
}
