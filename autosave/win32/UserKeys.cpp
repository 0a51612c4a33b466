/*
 * Reads, writes and deletes single registry values of the signed-in user, opening the key anew for
 * each call with just the right that call needs. A failed open on reading is reported in the
 * returned value's error; writing and deleting return words for the log, empty on success.
 */
#include "UserKeys.h"

#include "base/SystemFailure.h"

namespace {

// Success gives an empty string, so the callers can pass a registry call's result straight in.
std::string Refusal(const std::string& what, const char* call, long error) {
    return error == ERROR_SUCCESS ? std::string() : LogWords({"cannot " + what, call, error});
}

}  // namespace

registry::Value UserValue(const char* key, const char* name) {
    const registry::Opened opened = registry::Open(HKEY_CURRENT_USER, key, KEY_QUERY_VALUE);
    registry::Value missing;
    missing.error = opened.error;
    return opened ? registry::Read(opened.key.Get(), name) : missing;
}

std::string WriteUserValue(const char* key, const char* name, const registry::Value& value,
                           const std::string& what) {
    const registry::Opened opened = registry::Create(HKEY_CURRENT_USER, key, KEY_SET_VALUE);
    if (!opened) {
        return Refusal(what, "RegCreateKeyExW", opened.error);
    }
    return Refusal(what, "RegSetValueExW", registry::Write(opened.key.Get(), name, value));
}

std::string DeleteUserValue(const char* key, const char* name, const std::string& what) {
    const registry::Opened opened = registry::Open(HKEY_CURRENT_USER, key, KEY_SET_VALUE);
    // Without the key there is no value to delete, so this counts as success.
    if (opened.error == ERROR_FILE_NOT_FOUND) {
        return {};
    }
    if (!opened) {
        return Refusal(what, "RegOpenKeyExW", opened.error);
    }
    return Refusal(what, "RegDeleteValueW", registry::Delete(opened.key.Get(), name));
}
