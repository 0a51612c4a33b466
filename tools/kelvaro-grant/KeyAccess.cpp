#include "KeyAccess.h"

// After windows.h.
#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <memory>

#include "base/SystemErrorText.h"
#include "base/Win32Handles.h"

namespace {

constexpr char kUsersSid[] = "S-1-5-32-545";
constexpr BYTE kPassedOn = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;

[[noreturn]] void Fail(const std::string& what, const std::string& path, long error) {
    throw KeyAccessError{what + " HKLM\\" + path + ": " + SystemErrorText(error) + " (error " +
                         std::to_string(error) + ")"};
}

struct LocalFreeDeleter {
    void operator()(void* memory) const { LocalFree(memory); }
};
template <typename T>
using LocalPointer = std::unique_ptr<T, LocalFreeDeleter>;

LocalPointer<void> UsersSid() {
    PSID sid = nullptr;
    if (!ConvertStringSidToSidA(kUsersSid, &sid)) {
        throw KeyAccessError{"cannot make the SID of Users"};
    }
    return LocalPointer<void>(sid);
}

UniqueHkey OpenKey(const std::string& path, REGSAM access) {
    UniqueHkey key;
    const LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, access, &key.Put());
    if (result != ERROR_SUCCESS) {
        Fail("cannot open", path, result);
    }
    return key;
}

// The key's list, and the descriptor that holds it. A null list lets
// everyone do everything.
struct KeyDacl {
    LocalPointer<void> descriptor;
    PACL dacl = nullptr;
};

KeyDacl ReadDacl(HKEY key, const std::string& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL dacl = nullptr;
    const DWORD result = GetSecurityInfo(key, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr,
                                         nullptr, &dacl, nullptr, &descriptor);
    if (result != ERROR_SUCCESS) {
        Fail("cannot read the access list of", path, static_cast<long>(result));
    }
    return {LocalPointer<void>(descriptor), dacl};
}

void WriteDacl(HKEY key, const std::string& path, PACL dacl) {
    const DWORD result = SetSecurityInfo(key, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr,
                                         nullptr, dacl, nullptr);
    if (result != ERROR_SUCCESS) {
        Fail("cannot write the access list of", path, static_cast<long>(result));
    }
}

bool IsUsersOwnEntry(const ACE_HEADER* header, PSID users) {
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE ||
        (header->AceFlags & (INHERITED_ACE | kPassedOn)) != 0) {
        return false;
    }
    const auto* allowed = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header);
    return EqualSid(const_cast<DWORD*>(&allowed->SidStart), users) != FALSE;
}

std::string SidText(PSID sid) {
    char* text = nullptr;
    if (!ConvertSidToStringSidA(sid, &text)) {
        return "?";
    }
    const LocalPointer<char> owned(text);
    return text;
}

}  // namespace

bool UsersHold(const std::string& path, DWORD rights) {
    const UniqueHkey key = OpenKey(path, READ_CONTROL);
    const KeyDacl list = ReadDacl(key.Get(), path);
    if (list.dacl == nullptr) {
        return true;
    }
    const LocalPointer<void> users = UsersSid();
    for (DWORD i = 0; i < list.dacl->AceCount; ++i) {
        ACE_HEADER* header = nullptr;
        if (GetAce(list.dacl, i, reinterpret_cast<void**>(&header)) &&
            IsUsersOwnEntry(header, users.get()) &&
            (reinterpret_cast<ACCESS_ALLOWED_ACE*>(header)->Mask & rights) == rights) {
            return true;
        }
    }
    return false;
}

void GrantUsers(const std::string& path, DWORD rights) {
    const UniqueHkey key = OpenKey(path, READ_CONTROL | WRITE_DAC);
    const KeyDacl list = ReadDacl(key.Get(), path);
    const LocalPointer<void> users = UsersSid();
    EXPLICIT_ACCESS_A entry = {};
    entry.grfAccessPermissions = rights;
    entry.grfAccessMode = GRANT_ACCESS;
    entry.grfInheritance = NO_INHERITANCE;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entry.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    entry.Trustee.ptstrName = static_cast<char*>(users.get());
    PACL merged = nullptr;
    const DWORD result = SetEntriesInAclA(1, &entry, list.dacl, &merged);
    if (result != ERROR_SUCCESS) {
        Fail("cannot add Users to the access list of", path, static_cast<long>(result));
    }
    const LocalPointer<ACL> owned(merged);
    WriteDacl(key.Get(), path, merged);
}

void RevokeFromUsers(const std::string& path, DWORD rights) {
    const UniqueHkey key = OpenKey(path, READ_CONTROL | WRITE_DAC);
    const KeyDacl list = ReadDacl(key.Get(), path);
    if (list.dacl == nullptr) {
        return;
    }
    const LocalPointer<void> users = UsersSid();
    ACL_SIZE_INFORMATION size = {};
    GetAclInformation(list.dacl, &size, sizeof size, AclSizeInformation);
    std::vector<BYTE> buffer(size.AclBytesInUse);
    PACL kept = reinterpret_cast<PACL>(buffer.data());
    if (!InitializeAcl(kept, static_cast<DWORD>(buffer.size()), list.dacl->AclRevision)) {
        Fail("cannot rebuild the access list of", path, static_cast<long>(GetLastError()));
    }
    for (DWORD i = 0; i < list.dacl->AceCount; ++i) {
        ACE_HEADER* header = nullptr;
        if (!GetAce(list.dacl, i, reinterpret_cast<void**>(&header))) {
            continue;
        }
        std::vector<BYTE> ace(reinterpret_cast<BYTE*>(header),
                              reinterpret_cast<BYTE*>(header) + header->AceSize);
        if (IsUsersOwnEntry(header, users.get())) {
            auto* allowed = reinterpret_cast<ACCESS_ALLOWED_ACE*>(ace.data());
            allowed->Mask &= ~rights;
            if (allowed->Mask == 0) {
                continue;
            }
        }
        if (!AddAce(kept, list.dacl->AclRevision, MAXDWORD, ace.data(),
                    static_cast<DWORD>(ace.size()))) {
            Fail("cannot rebuild the access list of", path, static_cast<long>(GetLastError()));
        }
    }
    WriteDacl(key.Get(), path, kept);
}

std::vector<std::string> DescribeAccess(const std::string& path) {
    const UniqueHkey key = OpenKey(path, READ_CONTROL);
    const KeyDacl list = ReadDacl(key.Get(), path);
    if (list.dacl == nullptr) {
        return {"no access list: everyone may do everything"};
    }
    std::vector<std::string> lines;
    for (DWORD i = 0; i < list.dacl->AceCount; ++i) {
        ACE_HEADER* header = nullptr;
        if (!GetAce(list.dacl, i, reinterpret_cast<void**>(&header))) {
            continue;
        }
        const bool allow = header->AceType == ACCESS_ALLOWED_ACE_TYPE;
        if (!allow && header->AceType != ACCESS_DENIED_ACE_TYPE) {
            lines.push_back("entry of type " + std::to_string(header->AceType));
            continue;
        }
        // Allow and deny entries share their layout.
        auto* entry = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
        char mask[16];
        std::snprintf(mask, sizeof mask, "0x%08lx", static_cast<unsigned long>(entry->Mask));
        std::string line =
            std::string(allow ? "allow " : "deny ") + SidText(&entry->SidStart) + " " + mask;
        if (header->AceFlags & INHERITED_ACE) {
            line += " inherited";
        }
        if (header->AceFlags & kPassedOn) {
            line += " passed on";
        }
        lines.push_back(line);
    }
    return lines;
}

bool KeyExists(const std::string& path) {
    UniqueHkey key;
    return RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &key.Put()) ==
           ERROR_SUCCESS;
}

std::vector<std::string> MakeKeyPath(const std::string& path) {
    std::vector<std::string> made;
    size_t end = 0;
    while (end != std::string::npos) {
        end = path.find('\\', end + 1);
        const std::string part = path.substr(0, end);
        if (KeyExists(part)) {
            continue;
        }
        UniqueHkey key;
        const LONG result =
            RegCreateKeyExA(HKEY_LOCAL_MACHINE, part.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_QUERY_VALUE, nullptr, &key.Put(), nullptr);
        if (result != ERROR_SUCCESS) {
            Fail("cannot create", part, result);
        }
        made.push_back(part);
    }
    return made;
}

bool KeyIsEmpty(const std::string& path) {
    UniqueHkey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &key.Put()) !=
        ERROR_SUCCESS) {
        return false;
    }
    DWORD subkeys = 0;
    DWORD values = 0;
    return RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                            &values, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
           subkeys == 0 && values == 0;
}

void DeleteKey(const std::string& path) {
    const LONG result = RegDeleteKeyA(HKEY_LOCAL_MACHINE, path.c_str());
    if (result != ERROR_SUCCESS) {
        Fail("cannot delete", path, result);
    }
}
