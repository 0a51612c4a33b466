/*
 * Opens, makes, reads, rewrites and deletes keys under HKEY_LOCAL_MACHINE, with Walk as the one
 * way to reach a key by its path. Walk goes down component by component, and OpenChecked tests
 * each key for a link and for its owner before the next is opened from its handle. Access lists
 * become acl::List entries on reading and are rebuilt into a Windows ACL on writing, where the
 * owner and the protected flag are read first so that they can be kept. Failures and refusals
 * leave as KeyAccessError, while SetSecurityText returns an error code.
 */
#include "KeyAccess.h"

// After windows.h.
#include <aclapi.h>
#include <sddl.h>

#include <memory>

#include "Privileges.h"
#include "base/SystemErrorText.h"
#include "base/TrustedOwners.h"
#include "base/win32/Registry.h"
#include "base/win32/Security.h"
#include "base/win32/WideText.h"

namespace {

// Keeps Windows' code in the error beside its words, so that a caller can choose advice by it, and
// leaves `refused` false: this is a call that failed, not a key turned down.
[[noreturn]] void Fail(const std::string& what, const std::string& path, long error) {
    throw KeyAccessError{what + " " + KeyName(path) + ": " + SystemErrorInWords(error), error};
}

UniqueLocal<void> SidOf(const std::string& text) {
    UniqueLocal<void> sid;
    if (!ConvertStringSidToSidW(WideFromUtf8(text).c_str(), &sid.Put())) {
        throw KeyAccessError{"cannot make the SID " + text, static_cast<long>(GetLastError())};
    }
    return sid;
}

std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t end = path.find('\\', start);
        // At the last component `end` is npos, and the oversized count makes substr stop at the
        // end of the path.
        parts.push_back(path.substr(start, end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// The key `name` of `parent` as itself, never a link's target, after its
// checks: null when it is missing.
UniqueHkey OpenChecked(HKEY parent, const std::string& name, const std::string& path,
                       REGSAM access) {
    // Two rights are added to the caller's: READ_CONTROL to read the owner and KEY_QUERY_VALUE to
    // read a link's value. REG_OPTION_OPEN_LINK opens a link itself; without it the handle would
    // be the target's, and the link would go unnoticed.
    registry::Opened opened =
        registry::Open(parent, name, access | READ_CONTROL | KEY_QUERY_VALUE, REG_OPTION_OPEN_LINK);
    // Only a missing key gives null, which Walk may answer by making it. Other errors, such as
    // access denied, are raised, so they are never mistaken for a missing key.
    if (opened.error == ERROR_FILE_NOT_FOUND) {
        return {};
    }
    if (opened.error != ERROR_SUCCESS) {
        Fail("cannot open", path, opened.error);
    }
    UniqueHkey key = std::move(opened.key);
    if (IsLink(key.Get())) {
        throw KeyAccessError{KeyName(path) +
                                 " is a registry link, which a user may have made: nothing is "
                                 "done there or behind it",
                             0, true};
    }
    const std::string owner = OwnerOf(key.Get());
    if (!IsTrustedOwner(owner)) {
        throw KeyAccessError{KeyName(path) + " is owned by " + owner +
                                 ", not by SYSTEM, Administrators or TrustedInstaller: a user "
                                 "may have made it, and nothing is done there or below it",
                             0, true};
    }
    return key;
}

using BeforeMaking = std::function<void(const std::string&)>;

// Walks the path from HKLM; with `beforeMaking`, makes what is missing.
UniqueHkey Walk(const std::string& path, REGSAM access, const BeforeMaking* beforeMaking) {
    UniqueHkey parent;
    std::string reached;
    const std::vector<std::string> parts = Components(path);
    for (size_t i = 0; i < parts.size(); ++i) {
        reached += (i == 0 ? "" : "\\") + parts[i];
        // The caller's rights are asked on the last key alone. Opening SOFTWARE\Quelbrin with
        // WRITE_DAC asks nothing of SOFTWARE but what OpenChecked needs for its checks.
        const REGSAM want = i + 1 == parts.size() ? access : 0;
        // Each key is opened from the handle of the parent already checked, not by its full path
        // again, so a parent replaced in the meantime can't lead the walk elsewhere.
        HKEY from = parent ? parent.Get() : HKEY_LOCAL_MACHINE;
        UniqueHkey key = OpenChecked(from, parts[i], reached, want);
        // `beforeMaking` is called ahead of the creation, so a caller that journals has its entry
        // even if the run stops right after the key is made. If it throws, nothing is made.
        if (!key && beforeMaking != nullptr) {
            (*beforeMaking)(reached);
            // Made with no more than a look's rights, then opened as itself
            // and checked: a link placed in between is refused, not followed.
            const long result = registry::Create(from, parts[i], KEY_QUERY_VALUE).error;
            if (result == ERROR_CHILD_MUST_BE_VOLATILE) {
                // The driver makes no volatile key: a user made this one,
                // and it goes at the next restart of Windows.
                throw KeyAccessError{
                    KeyName(reached.substr(0, reached.rfind('\\'))) +
                        " is a volatile key, which a user may have made: " + KeyName(reached) +
                        " can't be made below it; it is gone when Windows "
                        "restarts, and a repair of Kelvaro then makes the path",
                    result, true};
            }
            if (result != ERROR_SUCCESS) {
                Fail("cannot create", reached, result);
            }
            key = OpenChecked(from, parts[i], reached, want);
        }
        // Reached with null when a key is missing and none may be made, or when one just made was
        // gone again before it was reopened.
        if (!key) {
            return {};
        }
        parent = std::move(key);
    }
    return parent;
}

// For callers that need the key to be there: a missing key becomes ERROR_FILE_NOT_FOUND, while
// refusals from the walk pass through unchanged.
UniqueHkey OpenExisting(const std::string& path, REGSAM access) {
    UniqueHkey key = OpenTrustedKey(path, access);
    if (!key) {
        Fail("cannot open", path, ERROR_FILE_NOT_FOUND);
    }
    return key;
}

// The descriptor that GetSecurityInfo hands out, and what it points into.
struct KeySecurity {
    // `dacl` and `owner` point into this block and are valid only as long as it is held.
    // WriteAccessList therefore keeps its first reading until KeepOwner has compared the owner.
    UniqueLocal<void> descriptor;
    PACL dacl = nullptr;
    PSID owner = nullptr;
};

// Only the parts named in `what` may be used from the result. With DACL_SECURITY_INFORMATION
// asked, a null `dacl` means that the key has no list.
KeySecurity ReadSecurity(HKEY key, const std::string& path, SECURITY_INFORMATION what) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    KeySecurity security;
    const DWORD result = GetSecurityInfo(key, SE_REGISTRY_KEY, what, &security.owner, nullptr,
                                         &security.dacl, nullptr, &descriptor);
    if (result != ERROR_SUCCESS) {
        Fail("cannot read the security of", path, static_cast<long>(result));
    }
    security.descriptor.Reset(descriptor);
    return security;
}

// `dacl` must not be null; ReadAccessList turns a key without a list away before this.
acl::List EntriesOf(PACL dacl) {
    acl::List list;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* raw = nullptr;
        if (!GetAce(dacl, i, &raw)) {
            continue;
        }
        const auto* header = static_cast<const ACE_HEADER*>(raw);
        acl::Entry entry;
        entry.type = header->AceType;
        entry.flags = header->AceFlags;
        if (header->AceType == ACCESS_ALLOWED_ACE_TYPE ||
            header->AceType == ACCESS_DENIED_ACE_TYPE) {
            // Allow and deny entries share their layout.
            const auto* ace = static_cast<const ACCESS_ALLOWED_ACE*>(raw);
            entry.mask = ace->Mask;
            // SidStart is the first four bytes of the SID, which runs on past the end of the
            // struct, so its address is the SID's.
            entry.sid = SidText(const_cast<DWORD*>(&ace->SidStart));
        } else {
            const auto* bytes = static_cast<const uint8_t*>(raw);
            // An entry of another type is kept as its raw bytes, with `mask` and `sid` unset.
            // AceBytes puts the same bytes back, so rewriting a list doesn't alter entries that
            // this program doesn't interpret.
            entry.other.assign(bytes, bytes + header->AceSize);
        }
        list.push_back(entry);
    }
    return list;
}

// One entry's bytes, as AddAce takes them.
std::vector<BYTE> AceBytes(const acl::Entry& entry) {
    if (!entry.other.empty()) {
        return entry.other;
    }
    const UniqueLocal<void> sid = SidOf(entry.sid);
    const DWORD sidBytes = GetLengthSid(sid.Get());
    // SidStart is counted in the struct and is also the start of the SID, so one DWORD comes off.
    // For BUILTIN\Users (S-1-5-32-545) the SID takes 16 bytes and the entry 12 - 4 + 16 = 24.
    std::vector<BYTE> bytes(sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + sidBytes);
    auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(bytes.data());
    ace->Header.AceType = entry.type;
    ace->Header.AceFlags = entry.flags;
    ace->Header.AceSize = static_cast<WORD>(bytes.size());
    ace->Mask = entry.mask;
    CopySid(sidBytes, &ace->SidStart, sid.Get());
    return bytes;
}

// Entries are turned into bytes first, because InitializeAcl needs the full size: the 8-byte
// header and one 24-byte entry make 32.
std::vector<BYTE> AclOf(const acl::List& list, const std::string& path) {
    std::vector<std::vector<BYTE>> aces;
    size_t bytes = sizeof(ACL);
    DWORD revision = ACL_REVISION;
    for (const acl::Entry& entry : list) {
        aces.push_back(AceBytes(entry));
        bytes += aces.back().size();
        // Object entries need the directory service's revision.
        if (entry.type > ACCESS_MAX_MS_V2_ACE_TYPE) {
            revision = ACL_REVISION_DS;
        }
    }
    std::vector<BYTE> acl(bytes);
    InitializeAcl(reinterpret_cast<PACL>(acl.data()), static_cast<DWORD>(acl.size()), revision);
    for (std::vector<BYTE>& ace : aces) {
        // MAXDWORD appends, which keeps the order of `list`. Order matters, as Windows weighs
        // entries from first to last and an allow placed ahead of a deny can win.
        if (!AddAce(reinterpret_cast<PACL>(acl.data()), revision, MAXDWORD, ace.data(),
                    static_cast<DWORD>(ace.size()))) {
            Fail("cannot rebuild the access list of", path, static_cast<long>(GetLastError()));
        }
    }
    return acl;
}

// Wine gives a key whose list is written alone a new owner (measured: the
// token's group, on a key made by reg add), where Windows keeps it: the
// owner is written back only when it changed, which needs the restore
// privilege for an owner other than the caller.
void KeepOwner(HKEY key, const std::string& path, PSID before) {
    const KeySecurity now = ReadSecurity(key, path, OWNER_SECURITY_INFORMATION);
    // Nothing to restore when the key had no owner before, or still has the same one. This return
    // comes before the privilege is touched, so a caller without it fails only when the owner
    // really changed.
    if (before == nullptr || (now.owner != nullptr && EqualSid(now.owner, before))) {
        return;
    }
    if (const long error = EnablePrivilege(L"SeRestorePrivilege"); error != 0) {
        Fail("cannot switch on the right to keep the owner of", path, error);
    }
    SECURITY_DESCRIPTOR descriptor;
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    // The descriptor only points to `before`, which must stay valid until SetSecurity returns.
    SetSecurityDescriptorOwner(&descriptor, before, FALSE);
    const LONG result = registry::SetSecurity(key, OWNER_SECURITY_INFORMATION, &descriptor);
    if (result != ERROR_SUCCESS) {
        Fail("cannot keep the owner of", path, result);
    }
}

}  // namespace

std::string KeyName(const std::string& path) {
    return "HKLM\\" + path;
}

std::string OwnerOf(HKEY key) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PSID owner = nullptr;
    if (GetSecurityInfo(key, SE_REGISTRY_KEY, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                        nullptr, &descriptor) != ERROR_SUCCESS) {
        // No error is raised here: these words stand where a SID would, both in OpenChecked's test
        // and in the line of DescribeAccess.
        return "an unknown owner";
    }
    const UniqueLocal<void> owned(descriptor);
    return owner != nullptr ? SidText(owner) : "no owner";
}

// Works only on a handle opened with REG_OPTION_OPEN_LINK, as OpenChecked does; any other handle
// is already that of the link's target.
bool IsLink(HKEY key) {
    const registry::Value target = registry::Read(key, "SymbolicLinkValue");
    return target.Found() && target.type == REG_LINK;
}

UniqueHkey OpenTrustedKey(const std::string& path, REGSAM access) {
    return Walk(path, access, nullptr);
}

bool TrustedKeyExists(const std::string& path) {
    return static_cast<bool>(OpenTrustedKey(path, KEY_QUERY_VALUE));
}

// The callback isn't called for keys that exist, so a second run over a complete path makes and
// reports nothing, though it still checks each key.
void MakeTrustedKeyPath(const std::string& path, const BeforeMaking& beforeMaking) {
    Walk(path, KEY_QUERY_VALUE, &beforeMaking);
}

std::optional<acl::List> ReadAccessList(const std::string& path) {
    const UniqueHkey key = OpenExisting(path, READ_CONTROL);
    const KeySecurity security = ReadSecurity(key.Get(), path, DACL_SECURITY_INFORMATION);
    // No list and an empty list are opposites: the first lets everyone in, the second grants
    // nobody anything. They must stay apart as nullopt and an empty acl::List.
    if (security.dacl == nullptr) {
        return std::nullopt;
    }
    return EntriesOf(security.dacl);
}

void WriteAccessList(const std::string& path, const acl::List& list) {
    // WRITE_DAC is for the list; WRITE_OWNER is for KeepOwner, which may have to set the owner
    // through this same handle.
    const UniqueHkey key = OpenExisting(path, READ_CONTROL | WRITE_DAC | WRITE_OWNER);
    const KeySecurity before =
        ReadSecurity(key.Get(), path, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION);
    // Must outlive `descriptor`, which holds a pointer to these bytes and no copy.
    std::vector<BYTE> acl = AclOf(list, path);
    SECURITY_DESCRIPTOR descriptor;
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&descriptor, TRUE, reinterpret_cast<PACL>(acl.data()), FALSE);
    // A list protected from the parent's entries stays protected.
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (GetSecurityDescriptorControl(before.descriptor.Get(), &control, &revision) &&
        (control & SE_DACL_PROTECTED) != 0) {
        SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    }
    const LONG result = registry::SetSecurity(key.Get(), DACL_SECURITY_INFORMATION, &descriptor);
    if (result != ERROR_SUCCESS) {
        Fail("cannot write the access list of", path, result);
    }
    // Comes after the list is written, since that write is what may change the owner.
    KeepOwner(key.Get(), path, before.owner);
}

std::vector<std::string> DescribeAccess(const std::string& path) {
    const UniqueHkey key = OpenExisting(path, READ_CONTROL);
    std::vector<std::string> lines = {"owner " + OwnerOf(key.Get())};
    const std::optional<acl::List> list = ReadAccessList(path);
    if (!list) {
        lines.push_back("no access list: everyone may do everything");
        return lines;
    }
    for (const acl::Entry& entry : *list) {
        if (!entry.other.empty()) {
            lines.push_back("an entry of another type");
            continue;
        }
        // EntriesOf leaves `other` empty for allow and deny entries alone, so whatever isn't an
        // allow here is a deny.
        std::string line = std::string(entry.type == acl::kAllow ? "allow " : "deny ") + entry.sid +
                           " " + acl::MaskText(entry.mask);
        if (entry.flags & acl::kInherited) {
            line += " inherited";
        }
        if (entry.flags & (acl::kObjectInherit | acl::kContainerInherit)) {
            line += " passed on";
        }
        if (entry.flags & acl::kInheritOnly) {
            line += " to subkeys only";
        }
        lines.push_back(line);
    }
    return lines;
}

// False for a missing key as well, so true means there is a key that holds nothing.
bool KeyIsEmpty(const std::string& path) {
    const UniqueHkey key = OpenTrustedKey(path, KEY_QUERY_VALUE);
    return key && registry::IsEmpty(key.Get());
}

void DeleteKey(const std::string& path) {
    // `path` needs at least two components: what precedes the last backslash is opened as the
    // parent, and what follows it is the name to delete.
    const size_t slash = path.rfind('\\');
    // A look's rights are enough on the parent, because Windows checks the right to delete against
    // the key itself.
    const UniqueHkey parent = OpenExisting(path.substr(0, slash), KEY_QUERY_VALUE);
    // Checked as itself first: RegDeleteKey removes a link, never its target.
    OpenExisting(path, DELETE);
    const long result = registry::DeleteKey(parent.Get(), path.substr(slash + 1));
    if (result != ERROR_SUCCESS) {
        Fail("cannot delete", path, result);
    }
}

std::vector<std::string> SubkeyNames(const std::string& path) {
    const UniqueHkey key = OpenExisting(path, KEY_ENUMERATE_SUB_KEYS);
    long error = ERROR_SUCCESS;
    // An error part way discards the names already gathered, so a caller never takes a partial
    // list for the whole.
    std::vector<std::string> names = registry::SubkeyNames(key.Get(), &error);
    if (error != ERROR_SUCCESS) {
        Fail("cannot list the subkeys of", path, error);
    }
    return names;
}

// Takes an open handle and returns the error rather than raising it, so the path checks and the
// wording of a failure are the caller's.
long SetSecurityText(HKEY key, SECURITY_INFORMATION what, const std::string& sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
            WideFromUtf8(sddl).c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
        return static_cast<long>(GetLastError());
    }
    const UniqueLocal<void> owned(descriptor);
    return registry::SetSecurity(key, what, descriptor);
}
