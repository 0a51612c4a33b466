#pragma once

// The registry, typed: keys opened with the rights their use needs, values
// read with their kind checked, written, deleted and watched. Names and
// texts are UTF-8 and go through the wide calls, so that a key or a value
// in any script is read as it is; the viewer's monitor, whose names are the
// driver's, keeps the A calls it is described with (ansi::).

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "Handles.h"

namespace registry {

// A key opened, or Windows' error code for why not.
struct Opened {
    UniqueHkey key;
    long error = ERROR_SUCCESS;
    explicit operator bool() const { return key.IsValid(); }
};

// RegOpenKeyExW; `options` REG_OPTION_OPEN_LINK opens a link as itself.
Opened Open(HKEY parent, const std::string& path, REGSAM access, DWORD options = 0);
// RegCreateKeyExW: the key, made when missing, non-volatile.
Opened Create(HKEY parent, const std::string& path, REGSAM access);

// A value as it is stored: its kind and exact bytes, or the read's error.
struct Value {
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
    long error = ERROR_FILE_NOT_FOUND;
    bool Found() const { return error == ERROR_SUCCESS; }
};
Value Read(HKEY key, const std::string& name);
// A REG_DWORD of four bytes; nothing when missing or of another kind.
std::optional<DWORD> ReadDword(HKEY key, const std::string& name);
// The text of a REG_SZ, or of a REG_EXPAND_SZ left unexpanded where
// `expandable`; nothing when missing or of another kind.
std::optional<std::string> ReadText(HKEY key, const std::string& name, bool expandable = false);
// The text a value holds, its terminating nulls cut; "" for no text.
std::string TextOf(const Value& value);
// The texts of a REG_MULTI_SZ; empty when missing or of another kind.
std::vector<std::string> ReadList(HKEY key, const std::string& name);
// Values to write.
Value TextValue(const std::string& text, DWORD type = REG_SZ);
Value DwordValue(DWORD number);
Value ListValue(const std::vector<std::string>& texts);

// Windows' error code, or ERROR_SUCCESS.
long Write(HKEY key, const std::string& name, DWORD type, const void* data, DWORD size);
long Write(HKEY key, const std::string& name, const Value& value);
// A value already missing is no failure.
long Delete(HKEY key, const std::string& name);
// RegFlushKey: what was written is on the disk when it returns.
long Flush(HKEY key);

// Whether the key holds neither values nor subkeys; false when it can't
// be asked.
bool IsEmpty(HKEY key);
// RegDeleteKeyW: a key without subkeys.
long DeleteKey(HKEY parent, const std::string& path);
// The names of the key's subkeys, each up to the registry's 255
// characters; those listed before a failure, whose code goes to `error`
// (ERROR_SUCCESS when the list is whole).
std::vector<std::string> SubkeyNames(HKEY key, long* error = nullptr);

// RegSetKeySecurity: the parts `what` of `descriptor`, set as they stand
// (nothing is passed on to the subkeys' lists).
long SetSecurity(HKEY key, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor);

// RegNotifyChangeKeyValue, asynchronous: `event` is signalled once at the
// next change (values; with `subtree`, also the keys below, made or gone).
long Watch(HKEY key, bool subtree, HANDLE event);

// The A calls, for names in the system's ANSI code page.
namespace ansi {
long Open(HKEY parent, const char* path, REGSAM access, HKEY& key);
long OpenDefault(HKEY parent, const char* path, HKEY& key);  // RegOpenKeyA
HKEY CreateDefault(HKEY parent, const char* path);           // RegCreateKeyA
long Create(HKEY parent, const char* path, REGSAM access, void* descriptor, HKEY& key);
long Query(HKEY key, const char* name, void* data, DWORD& size, DWORD* type = nullptr);
long WriteDword(HKEY key, const char* name, DWORD value);
long WriteText(HKEY key, const char* name, const std::string& text);
long Delete(HKEY key, const char* name);
}  // namespace ansi

}  // namespace registry
