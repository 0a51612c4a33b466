/*
 * Turns one registry value into a StoredValue. ReadRegistryValue opens the key, reads the value
 * and sorts it by type into text, number or other. Text to be expanded passes through Expanded,
 * and UnsetVariable notes the first variable that expansion couldn't fill in, so the caller can
 * name it.
 */
#include "RegistryValue.h"

#include <cstring>
#include <vector>

#include "base/win32/Registry.h"
#include "base/win32/WideText.h"

namespace {

const char* TypeName(DWORD type) {
    switch (type) {
        case REG_EXPAND_SZ:
            return "text to expand (REG_EXPAND_SZ)";
        case REG_MULTI_SZ:
            return "a list of texts (REG_MULTI_SZ)";
        case REG_BINARY:
            return "bytes (REG_BINARY)";
        case REG_QWORD:
            return "a 64-bit number (REG_QWORD)";
        default:
            return "a value of another type";
    }
}

// The first variable `text` names (%NAME%, paired from the left as
// ExpandEnvironmentStrings pairs them) that isn't set, which the expansion
// leaves as it stands; "" when every one is set.
std::wstring UnsetVariable(const std::wstring& text) {
    for (size_t start = text.find(L'%'); start != std::wstring::npos;) {
        const size_t end = text.find(L'%', start + 1);
        if (end == std::wstring::npos) {
            return {};
        }
        const std::wstring name = text.substr(start + 1, end - start - 1);
        // With no buffer the call returns the size needed, ending null included, so a variable set
        // to nothing still gives 1. A 0 is a failure, and just this error means "not set". "%%"
        // gives an empty name and is passed over.
        if (!name.empty() && GetEnvironmentVariableW(name.c_str(), nullptr, 0) == 0 &&
            GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
            return name;
        }
        // Goes on after the closing %, so that it can't open the next pair: in "%A%b%C%" the names
        // tried are A and C, not b.
        start = text.find(L'%', end + 1);
    }
    return {};
}

std::wstring Expanded(const std::wstring& text) {
    // The first call gives the length with the ending null, which sizes the buffer for the second.
    // If it fails, the text stays unexpanded.
    const DWORD length = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (length == 0) {
        return text;
    }
    std::vector<wchar_t> expanded(length);
    ExpandEnvironmentStringsW(text.c_str(), expanded.data(), length);
    return expanded.data();
}

}  // namespace

StoredValue ReadRegistryValue(HKEY root, const char* keyPath, const char* name,
                              TextToExpand toExpand) {
    StoredValue value;
    const registry::Opened key = registry::Open(root, keyPath, KEY_QUERY_VALUE);
    const registry::Value stored = key ? registry::Read(key.key.Get(), name) : registry::Value();
    if (!stored.Found()) {
        // A missing key and a missing value both end here, with the StoredValue as it was
        // constructed.
        return value;
    }
    const bool expand = stored.type == REG_EXPAND_SZ && toExpand == TextToExpand::kExpanded;
    if (stored.type == REG_SZ || expand) {
        const std::wstring text = WideFromUtf8(registry::TextOf(stored));
        value.kind = StoredValue::Kind::kText;
        value.text = Utf8FromWide(expand ? Expanded(text) : text);
        // Looks in the text before expansion, where the variables' names still stand.
        value.unsetVariable = expand ? Utf8FromWide(UnsetVariable(text)) : std::string();
    } else if (stored.type == REG_DWORD && stored.bytes.size() == sizeof(DWORD)) {
        value.kind = StoredValue::Kind::kNumber;
        std::memcpy(&value.number, stored.bytes.data(), sizeof(DWORD));
    } else {
        // Also takes a REG_DWORD that isn't exactly four bytes long, which TypeName calls "a value
        // of another type".
        value.kind = StoredValue::Kind::kOther;
        value.typeName = TypeName(stored.type);
    }
    return value;
}
