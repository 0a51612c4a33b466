/*
 * Opens a user-made client key as itself and reads or rewrites its owner and access list, and
 * holds the two entries that limit such keys when they are made. Each call on a key opens it
 * afresh with only the rights that step needs, so nothing passes between calls but the process's
 * privilege: EnableTakeOwnership has to come before MakeAdministratorsOwner on a key whose list
 * refuses WRITE_OWNER.
 */
#include "ClientKeyLimits.h"

#include <windows.h>

#include "KeyAccess.h"
#include "Privileges.h"
#include "base/win32/Registry.h"

namespace {

constexpr uint8_t kDirectSubkeysOnly =
    acl::kContainerInherit | acl::kInheritOnly | acl::kNoPropagateInherit;

// The key `path` as itself, never a link's target: its parent is checked
// on the way. Only the rights asked for: a key whose list shuts
// administrators out still opens for its owner's change.
long OpenClientKey(const std::string& path, REGSAM access, UniqueHkey& key) {
    // The path needs at least one backslash: "SOFTWARE\A\B" splits into the parent "SOFTWARE\A"
    // and the name "B".
    const size_t slash = path.rfind('\\');
    try {
        const UniqueHkey parent = OpenTrustedKey(path.substr(0, slash), KEY_ENUMERATE_SUB_KEYS);
        if (!parent) {
            return ERROR_FILE_NOT_FOUND;
        }
        registry::Opened opened =
            registry::Open(parent.Get(), path.substr(slash + 1), access, REG_OPTION_OPEN_LINK);
        key = std::move(opened.key);
        return opened.error;
    } catch (const KeyAccessError& e) {
        // Callers read 0 as success, so an exception without an error code comes back as a denial.
        return e.error != 0 ? e.error : ERROR_ACCESS_DENIED;
    }
}

}  // namespace

const acl::Entry kCreatorOwnerLimit = {
    acl::kDeny, kDirectSubkeysOnly, KEY_CREATE_LINK | WRITE_DAC | WRITE_OWNER, "S-1-3-0", {}};
const acl::Entry kOwnerRightsLimit = {
    acl::kAllow, kDirectSubkeysOnly, KEY_READ | KEY_WRITE, "S-1-3-4", {}};

const char kRepairedClientKey[] = "O:BAD:P(A;CI;KA;;;SY)(A;CI;KA;;;BA)(A;CI;KRKW;;;BU)";

long Win32ClientKeys::Inspect(const std::string& path, Facts& facts) {
    UniqueHkey key;
    // A list that withholds READ_CONTROL gives ERROR_ACCESS_DENIED here, which RepairClientKey
    // answers by taking the key over; facts stay unset then.
    const long result = OpenClientKey(path, READ_CONTROL | KEY_QUERY_VALUE, key);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    facts.link = IsLink(key.Get());
    facts.owner = OwnerOf(key.Get());
    return 0;
}

long Win32ClientKeys::EnableTakeOwnership() {
    return EnablePrivilege(L"SeTakeOwnershipPrivilege");
}

long Win32ClientKeys::MakeAdministratorsOwner(const std::string& path) {
    UniqueHkey key;
    const long result = OpenClientKey(path, WRITE_OWNER, key);
    return result != ERROR_SUCCESS
               ? result
               : SetSecurityText(key.Get(), OWNER_SECURITY_INFORMATION, kRepairedClientKey);
}

// As owner, Administrators may write the list whatever it said.
long Win32ClientKeys::WriteClientKeyList(const std::string& path) {
    UniqueHkey key;
    const long result = OpenClientKey(path, WRITE_DAC, key);
    return result != ERROR_SUCCESS
               ? result
               : SetSecurityText(key.Get(),
                                 DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                 kRepairedClientKey);
}
