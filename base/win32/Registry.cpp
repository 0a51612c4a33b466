/*
 * Wraps the registry calls so that keys close themselves and values travel as a type with raw
 * bytes. Reads go through Read, and ReadDword, ReadText and ReadList then check the type before
 * they decode. TextValue, DwordValue and ListValue do the reverse, building bytes for Write.
 * Failures come back as Windows' codes or as empty results. The functions in ansi work on plain
 * HKEYs, which the caller must close.
 */
#include "Registry.h"

#include <cstring>
#include <cwchar>
#include <iterator>

#include "WideText.h"

namespace registry {

Opened Open(HKEY parent, const std::string& path, REGSAM access, DWORD options) {
    Opened opened;
    opened.error =
        RegOpenKeyExW(parent, WideFromUtf8(path).c_str(), options, access, &opened.key.Put());
    // Opened's bool goes by the key and not by the error, so a failed call must leave the holder
    // empty.
    if (opened.error != ERROR_SUCCESS) {
        opened.key.Release();
    }
    return opened;
}

Opened Create(HKEY parent, const std::string& path, REGSAM access) {
    Opened created;
    created.error =
        RegCreateKeyExW(parent, WideFromUtf8(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        access, nullptr, &created.key.Put(), nullptr);
    if (created.error != ERROR_SUCCESS) {
        created.key.Release();
    }
    return created;
}

// Asked for its size first, then read: a value that grew in between is
// read again.
Value Read(HKEY key, const std::string& name) {
    const std::wstring wide = WideFromUtf8(name);
    Value value;
    // Another writer can enlarge the value between the two calls, hence the retry. After three
    // rounds the value goes back with ERROR_MORE_DATA, which Found() reports as not found.
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD size = 0;
        value.error = RegQueryValueExW(key, wide.c_str(), nullptr, &value.type, nullptr, &size);
        if (value.error != ERROR_SUCCESS) {
            return value;
        }
        value.bytes.resize(size);
        value.error =
            RegQueryValueExW(key, wide.c_str(), nullptr, &value.type, value.bytes.data(), &size);
        if (value.error != ERROR_MORE_DATA) {
            // The second call sets `size` to what it really copied, so a value that shrank in
            // between loses its surplus bytes.
            value.bytes.resize(value.error == ERROR_SUCCESS ? size : 0);
            return value;
        }
    }
    return value;
}

std::optional<DWORD> ReadDword(HKEY key, const std::string& name) {
    const Value value = Read(key, name);
    // The size is checked as well as the type, because the registry stores whatever length a
    // writer gave, and the copy below needs four bytes.
    if (!value.Found() || value.type != REG_DWORD || value.bytes.size() != sizeof(DWORD)) {
        return std::nullopt;
    }
    DWORD number = 0;
    std::memcpy(&number, value.bytes.data(), sizeof number);
    return number;
}

std::string TextOf(const Value& value) {
    // Stored text need not end in a null or have an even length. Seven bytes give three
    // characters, the odd byte being dropped, and the wstring supplies its own terminator for
    // wcslen. Text after an embedded null is cut.
    std::wstring text(value.bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), value.bytes.data(), text.size() * sizeof(wchar_t));
    text.resize(std::wcslen(text.c_str()));
    return Utf8FromWide(text);
}

std::optional<std::string> ReadText(HKEY key, const std::string& name, bool expandable) {
    const Value value = Read(key, name);
    if (!value.Found() || (value.type != REG_SZ && !(expandable && value.type == REG_EXPAND_SZ))) {
        return std::nullopt;
    }
    return TextOf(value);
}

long Write(HKEY key, const std::string& name, DWORD type, const void* data, DWORD size) {
    return RegSetValueExW(key, WideFromUtf8(name).c_str(), 0, type, static_cast<const BYTE*>(data),
                          size);
}

long Write(HKEY key, const std::string& name, const Value& value) {
    return Write(key, name, value.type, value.bytes.data(), static_cast<DWORD>(value.bytes.size()));
}

std::vector<std::string> ReadList(HKEY key, const std::string& name) {
    const Value value = Read(key, name);
    if (!value.Found() || value.type != REG_MULTI_SZ) {
        return {};
    }
    // Two nulls beyond the bytes read end the list wherever it was cut.
    std::vector<wchar_t> text(value.bytes.size() / sizeof(wchar_t) + 2, L'\0');
    // Rounded down to whole characters, so an odd last byte is left behind.
    std::memcpy(text.data(), value.bytes.data(), value.bytes.size() / sizeof(wchar_t) * 2);
    std::vector<std::string> list;
    // Each step passes one text and its null, and an empty text ends the list. "a" and "b" are
    // stored as five characters, a 0 b 0 0: the items start at 0 and 2, and the null at 4 stops
    // the loop.
    for (const wchar_t* item = text.data(); *item != L'\0'; item += std::wcslen(item) + 1) {
        list.push_back(Utf8FromWide(item));
    }
    return list;
}

Value ListValue(const std::vector<std::string>& texts) {
    std::wstring text;
    for (const std::string& item : texts) {
        text += WideFromUtf8(item);
        text += L'\0';
    }
    // The list's own null follows that of the last text: "a" and "b" make five characters, 10
    // bytes, and an empty list makes one null. Items must not be empty, since ReadList would stop
    // there.
    text += L'\0';
    const auto* bytes = reinterpret_cast<const BYTE*>(text.data());
    return {REG_MULTI_SZ, std::vector<BYTE>(bytes, bytes + text.size() * sizeof(wchar_t)),
            ERROR_SUCCESS};
}

Value TextValue(const std::string& text, DWORD type) {
    const std::wstring wide = WideFromUtf8(text);
    const auto* bytes = reinterpret_cast<const BYTE*>(wide.c_str());
    // The terminator is part of the stored data, so "ab" takes three characters, 6 bytes.
    return {type, std::vector<BYTE>(bytes, bytes + (wide.size() + 1) * sizeof(wchar_t)),
            ERROR_SUCCESS};
}

Value DwordValue(DWORD number) {
    const auto* bytes = reinterpret_cast<const BYTE*>(&number);
    return {REG_DWORD, std::vector<BYTE>(bytes, bytes + sizeof number), ERROR_SUCCESS};
}

long Delete(HKEY key, const std::string& name) {
    const long result = RegDeleteValueW(key, WideFromUtf8(name).c_str());
    return result == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : result;
}

long Flush(HKEY key) {
    return RegFlushKey(key);
}

bool IsEmpty(HKEY key) {
    DWORD subkeys = 0;
    DWORD values = 0;
    return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                            nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
           subkeys == 0 && values == 0;
}

long DeleteKey(HKEY parent, const std::string& path) {
    return RegDeleteKeyW(parent, WideFromUtf8(path).c_str());
}

std::vector<std::string> SubkeyNames(HKEY key, long* error) {
    std::vector<std::string> names;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256] = {};
        // Set anew in each round: it goes in as the buffer's room, null included, and comes back
        // as the name's length without it.
        DWORD length = static_cast<DWORD>(std::size(name));
        const long result =
            RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result != ERROR_SUCCESS) {
            // Running out of subkeys is the normal end of the loop and is reported as success.
            if (error != nullptr) {
                *error = result == ERROR_NO_MORE_ITEMS ? ERROR_SUCCESS : result;
            }
            return names;
        }
        names.push_back(Utf8FromWide(std::wstring(name, length)));
    }
}

long SetSecurity(HKEY key, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor) {
    return RegSetKeySecurity(key, what, descriptor);
}

long Watch(HKEY key, bool subtree, HANDLE event) {
    // Changes of values are watched in either case; keys made or deleted count only with
    // `subtree`.
    const DWORD filter = REG_NOTIFY_CHANGE_LAST_SET | (subtree ? REG_NOTIFY_CHANGE_NAME : DWORD{0});
    // The last TRUE makes the call return at once. It covers one change, so the caller must call
    // again for the next, and closing `key` signals the event too.
    return RegNotifyChangeKeyValue(key, subtree ? TRUE : FALSE, filter, event, TRUE);
}

namespace ansi {

long Open(HKEY parent, const char* path, REGSAM access, HKEY& key) {
    key = nullptr;
    const long result = RegOpenKeyExA(parent, path, 0, access, &key);
    if (result != ERROR_SUCCESS) {
        key = nullptr;
    }
    return result;
}

long OpenDefault(HKEY parent, const char* path, HKEY& key) {
    key = nullptr;
    return RegOpenKeyA(parent, path, &key);
}

// The error code is not passed on; a null key is the sign of failure.
HKEY CreateDefault(HKEY parent, const char* path) {
    HKEY key = nullptr;
    RegCreateKeyA(parent, path, &key);
    return key;
}

long Create(HKEY parent, const char* path, REGSAM access, void* descriptor, HKEY& key) {
    SECURITY_ATTRIBUTES attributes = {};
    attributes.nLength = sizeof attributes;
    // The descriptor applies only to a key made here: one that already exists keeps its security.
    // Null gives a new key the default.
    attributes.lpSecurityDescriptor = descriptor;
    attributes.bInheritHandle = FALSE;
    key = nullptr;
    const long result = RegCreateKeyExA(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                        &attributes, &key, nullptr);
    if (result != ERROR_SUCCESS) {
        key = nullptr;
    }
    return result;
}

// `size` must hold the buffer's bytes on entry and holds the value's bytes afterwards. Text
// arrives as stored, perhaps without a terminator.
long Query(HKEY key, const char* name, void* data, DWORD& size, DWORD* type) {
    return RegQueryValueExA(key, name, nullptr, type, static_cast<BYTE*>(data), &size);
}

long WriteDword(HKEY key, const char* name, DWORD value) {
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof value);
}

long WriteText(HKEY key, const char* name, const std::string& text) {
    // One more than the length, to store the null.
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1));
}

// Unlike registry::Delete, this reports a missing value as ERROR_FILE_NOT_FOUND.
long Delete(HKEY key, const char* name) {
    return RegDeleteValueA(key, name);
}

}  // namespace ansi

}  // namespace registry
