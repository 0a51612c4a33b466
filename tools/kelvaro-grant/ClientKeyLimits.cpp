#include "ClientKeyLimits.h"

namespace {

constexpr BYTE kDirectSubkeysOnly =
    CONTAINER_INHERIT_ACE | INHERIT_ONLY_ACE | NO_PROPAGATE_INHERIT_ACE;

// The key `path` as itself, never a link's target: its parent is checked
// on the way, the key itself only for being a link.
UniqueHkey OpenClientKey(const std::string& path, REGSAM access) {
    const size_t slash = path.rfind('\\');
    const UniqueHkey parent = OpenTrustedKey(path.substr(0, slash), KEY_QUERY_VALUE);
    UniqueHkey key;
    const LONG result = RegOpenKeyExA(parent.Get(), path.substr(slash + 1).c_str(),
                                      REG_OPTION_OPEN_LINK, access | KEY_QUERY_VALUE, &key.Put());
    if (result != ERROR_SUCCESS) {
        throw KeyAccessError{"cannot open HKLM\\" + path + " (error " + std::to_string(result) +
                             ")"};
    }
    if (IsLink(key.Get())) {
        throw KeyAccessError{"HKLM\\" + path +
                                 " is a registry link, which a user may have made: it is left "
                                 "alone, and nothing behind it is touched",
                             true};
    }
    return key;
}

// An administrator may take any key's ownership; the system holds the
// right, but it must be switched on.
void EnableTakeOwnership() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        return;
    }
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (LookupPrivilegeValueA(nullptr, "SeTakeOwnershipPrivilege",
                              &privileges.Privileges[0].Luid)) {
        AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    }
    CloseHandle(token);
}

}  // namespace

const AccessEntry kCreatorOwnerLimit = {ACCESS_DENIED_ACE_TYPE, kDirectSubkeysOnly,
                                        KEY_CREATE_LINK | WRITE_DAC | WRITE_OWNER, "S-1-3-0"};
const AccessEntry kOwnerRightsLimit = {ACCESS_ALLOWED_ACE_TYPE, kDirectSubkeysOnly,
                                       KEY_READ | KEY_WRITE, "S-1-3-4"};

const char kRepairedClientKey[] = "O:BAD:P(A;CI;KA;;;SY)(A;CI;KA;;;BA)(A;CI;KRKW;;;BU)";

bool ClientKeyIsTrusted(const std::string& path) {
    const UniqueHkey key = OpenClientKey(path, READ_CONTROL);
    return IsTrustedOwner(OwnerOf(key.Get()));
}

// The owner first, with the right to take it; as owner, Administrators may
// then write the list whatever it said.
void RepairClientKey(const std::string& path) {
    EnableTakeOwnership();
    {
        const UniqueHkey key = OpenClientKey(path, WRITE_OWNER);
        SetSecurityText(key.Get(), path, OWNER_SECURITY_INFORMATION, kRepairedClientKey);
    }
    const UniqueHkey key = OpenClientKey(path, WRITE_DAC);
    SetSecurityText(key.Get(), path,
                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                    kRepairedClientKey);
}
