#include "RegistryValue.h"

#include <vector>

#include "base/Win32Handles.h"
#include "base/Win32Text.h"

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
        if (!name.empty() && GetEnvironmentVariableW(name.c_str(), nullptr, 0) == 0 &&
            GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
            return name;
        }
        start = text.find(L'%', end + 1);
    }
    return {};
}

std::wstring Expanded(const std::wstring& text) {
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
    UniqueHkey key;
    if (RegOpenKeyExW(root, WideFromUtf8(keyPath).c_str(), 0, KEY_QUERY_VALUE, &key.Put()) !=
        ERROR_SUCCESS) {
        return value;
    }
    const std::wstring wideName = WideFromUtf8(name);
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegQueryValueExW(key.Get(), wideName.c_str(), nullptr, &type, nullptr, &size) !=
        ERROR_SUCCESS) {
        return value;
    }
    std::vector<BYTE> data(size + sizeof(wchar_t));
    if (RegQueryValueExW(key.Get(), wideName.c_str(), nullptr, &type, data.data(), &size) !=
        ERROR_SUCCESS) {
        return value;
    }
    const bool expand = type == REG_EXPAND_SZ && toExpand == TextToExpand::kExpanded;
    if (type == REG_SZ || expand) {
        // Bytes past the size read are zero: the text ends there at the latest.
        const std::wstring text = reinterpret_cast<const wchar_t*>(data.data());
        value.kind = StoredValue::Kind::kText;
        value.text = Utf8FromWide(expand ? Expanded(text) : text);
        value.unsetVariable = expand ? Utf8FromWide(UnsetVariable(text)) : std::string();
    } else if (type == REG_DWORD && size == sizeof(DWORD)) {
        value.kind = StoredValue::Kind::kNumber;
        value.number = *reinterpret_cast<const DWORD*>(data.data());
    } else {
        value.kind = StoredValue::Kind::kOther;
        value.typeName = TypeName(type);
    }
    return value;
}
