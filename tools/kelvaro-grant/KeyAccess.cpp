/*
 * Opens, makes and deletes HKLM keys and edits their access lists, refusing any path that a user
 * could have redirected. Paths go through Walk, which takes one component at a time and has
 * OpenChecked reject links and untrusted owners before it goes deeper. AddEntry, RemoveEntry and
 * SetUsersOwnRights all end in Rewrite, which copies the old list with one change into an
 * AclBuilder and hands it to WriteDacl. OwnerOf, IsLink and SetSecurityText work on a handle the
 * caller has already opened and check no path. A missing key is an empty handle from
 * OpenTrustedKey, but an error from OpenExisting.
 */
#include "KeyAccess.h"

// After windows.h.
#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <memory>

#include "base/SystemErrorText.h"

namespace {

constexpr char kUsersSid[] = "S-1-5-32-545";
// Either bit means that the entry is handed down to children, which sets it apart from an entry
// for the key alone.
constexpr BYTE kPassedOn = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
// The owners that only an administrator or the system can be: SYSTEM,
// Administrators and TrustedInstaller.
const char* const kTrustedOwners[] = {
    "S-1-5-18", "S-1-5-32-544", "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"};

[[noreturn]] void Fail(const std::string& what, const std::string& path, long error) {
    throw KeyAccessError{what + " HKLM\\" + path + ": " + SystemErrorText(error) + " (error " +
                         std::to_string(error) + ")"};
}

// The security calls used here return memory that must be released with LocalFree, not delete.
struct LocalFreeDeleter {
    void operator()(void* memory) const { LocalFree(memory); }
};
template <typename T>
using LocalPointer = std::unique_ptr<T, LocalFreeDeleter>;

LocalPointer<void> SidOf(const std::string& text) {
    PSID sid = nullptr;
    if (!ConvertStringSidToSidA(text.c_str(), &sid)) {
        throw KeyAccessError{"cannot make the SID " + text};
    }
    return LocalPointer<void>(sid);
}

// The "?" for a SID that cannot be converted equals no trusted owner, so such an owner is refused.
std::string SidText(PSID sid) {
    char* text = nullptr;
    if (!ConvertSidToStringSidA(sid, &text)) {
        return "?";
    }
    // The returned string is built from `text` before this pointer frees it.
    const LocalPointer<char> owned(text);
    return text;
}

std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t end = path.find('\\', start);
        // For the last part `end` is npos and the count is huge; substr cuts it at the end of the
        // text. "SOFTWARE\Kelvaro" gives "SOFTWARE" and "Kelvaro".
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
    // REG_OPTION_OPEN_LINK spares only the last component from being followed, so `name` must be a
    // single component. The added rights serve the checks: KEY_QUERY_VALUE for IsLink,
    // READ_CONTROL for OwnerOf.
    UniqueHkey key;
    const LONG result = RegOpenKeyExA(parent, name.c_str(), REG_OPTION_OPEN_LINK,
                                      access | READ_CONTROL | KEY_QUERY_VALUE, &key.Put());
    if (result == ERROR_FILE_NOT_FOUND) {
        return {};
    }
    if (result != ERROR_SUCCESS) {
        Fail("cannot open", path, result);
    }
    if (IsLink(key.Get())) {
        throw KeyAccessError{"HKLM\\" + path +
                                 " is a registry link, which a user may have made: nothing is "
                                 "done there or behind it",
                             true};
    }
    // An owner can always rewrite the key's access list, so a key owned by a user could be changed
    // under the program whatever its list says now.
    const std::string owner = OwnerOf(key.Get());
    if (!IsTrustedOwner(owner)) {
        throw KeyAccessError{"HKLM\\" + path + " is owned by " + owner +
                                 ", not by SYSTEM, Administrators or TrustedInstaller: a user "
                                 "may have made it, and nothing is done there or below it",
                             true};
    }
    return key;
}

// Walks the path from HKLM; `make` makes what is missing and notes it.
UniqueHkey Walk(const std::string& path, REGSAM access, std::vector<std::string>* made) {
    UniqueHkey parent;
    std::string reached;
    const std::vector<std::string> parts = Components(path);
    for (size_t i = 0; i < parts.size(); ++i) {
        reached += (i == 0 ? "" : "\\") + parts[i];
        // Keys on the way are opened with only the rights the checks need; the caller's access is
        // asked for on the last one alone.
        const REGSAM want = i + 1 == parts.size() ? access : 0;
        // Borrowed from `parent`, which therefore has to stay open until this component is
        // finished. HKLM itself is not checked.
        HKEY from = parent ? parent.Get() : HKEY_LOCAL_MACHINE;
        UniqueHkey key = OpenChecked(from, parts[i], reached, want);
        if (!key && made != nullptr) {
            // Made with no more than a look's rights, then opened as itself
            // and checked: a link placed in between is refused, not followed.
            UniqueHkey created;
            const LONG result =
                RegCreateKeyExA(from, parts[i].c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_QUERY_VALUE, nullptr, &created.Put(), nullptr);
            if (result != ERROR_SUCCESS) {
                Fail("cannot create", reached, result);
            }
            // Noted from the top down, each as a full path from HKLM.
            made->push_back(reached);
            key = OpenChecked(from, parts[i], reached, want);
        }
        if (!key) {
            return {};
        }
        parent = std::move(key);
    }
    return parent;
}

// For callers that cannot go on without the key: a missing one becomes an error here, so the
// handle returned is never empty.
UniqueHkey OpenExisting(const std::string& path, REGSAM access) {
    UniqueHkey key = OpenTrustedKey(path, access);
    if (!key) {
        Fail("cannot open", path, ERROR_FILE_NOT_FOUND);
    }
    return key;
}

// The key's list, and the descriptor that holds it. A null list lets
// everyone do everything.
struct KeyDacl {
    // `dacl` points into this block and is valid only as long as it lives.
    LocalPointer<void> descriptor;
    PACL dacl = nullptr;
};

// The handle needs READ_CONTROL. A null `dacl` in the result is a real state of the key, not a
// failure, and callers must test for it before reading the entry count.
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

// Written as it stands: RegSetKeySecurity passes nothing on to the
// subkeys' lists, where SetSecurityInfo would. The owner is written back
// with the list, as it was: Wine gives a key whose list is written alone a
// new owner (measured: the token's group, on a key made by reg add).
void WriteDacl(HKEY key, const std::string& path, PACL dacl) {
    // Because the owner goes along, the handle needs WRITE_OWNER besides WRITE_DAC, and
    // READ_CONTROL for reading it first.
    PSECURITY_DESCRIPTOR ownerDescriptor = nullptr;
    PSID owner = nullptr;
    const DWORD read = GetSecurityInfo(key, SE_REGISTRY_KEY, OWNER_SECURITY_INFORMATION, &owner,
                                       nullptr, nullptr, nullptr, &ownerDescriptor);
    if (read != ERROR_SUCCESS) {
        Fail("cannot read the owner of", path, static_cast<long>(read));
    }
    // The descriptor below only points at the owner and the list, so both must live until
    // RegSetKeySecurity has returned.
    const LocalPointer<void> ownedOwner(ownerDescriptor);
    SECURITY_DESCRIPTOR descriptor;
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorOwner(&descriptor, owner, FALSE);
    SetSecurityDescriptorDacl(&descriptor, TRUE, dacl, FALSE);
    const LONG result =
        RegSetKeySecurity(key, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &descriptor);
    if (result != ERROR_SUCCESS) {
        Fail("cannot write the access list of", path, result);
    }
}

// Null stands for an entry that cannot be read as allow or deny. Matches and IsUsersOwnEntry both
// answer false to null, so Rewrite never takes such an entry for the one to remove.
const ACCESS_ALLOWED_ACE* AceAt(PACL dacl, DWORD index) {
    void* ace = nullptr;
    if (!GetAce(dacl, index, &ace)) {
        return nullptr;
    }
    const auto* header = static_cast<const ACE_HEADER*>(ace);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE && header->AceType != ACCESS_DENIED_ACE_TYPE) {
        return nullptr;  // allow and deny entries share their layout; others are kept as they are
    }
    return static_cast<const ACCESS_ALLOWED_ACE*>(ace);
}

// SidStart is merely the first four bytes of the SID, which runs on past the end of the struct.
PSID SidIn(const ACCESS_ALLOWED_ACE* ace) {
    return const_cast<DWORD*>(&ace->SidStart);
}

// Type, flags, mask and SID must all be equal. An inherited copy carries INHERITED_ACE in its
// flags, so it does not match an entry described without that flag.
bool Matches(const ACCESS_ALLOWED_ACE* ace, const AccessEntry& entry, PSID sid) {
    return ace != nullptr && ace->Header.AceType == entry.type &&
           ace->Header.AceFlags == entry.flags && ace->Mask == entry.mask &&
           EqualSid(SidIn(ace), sid);
}

// Only an allowance set on this key and for this key alone counts. Inherited entries and those
// handed to subkeys are left out, so changing Users' rights here leaves them as they were.
bool IsUsersOwnEntry(const ACCESS_ALLOWED_ACE* ace, PSID users) {
    return ace != nullptr && ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
           (ace->Header.AceFlags & (INHERITED_ACE | kPassedOn | INHERIT_ONLY_ACE)) == 0 &&
           EqualSid(SidIn(ace), users);
}

// A new list made from the old one, entry by entry: `edit` gets each entry
// and says whether it stays, changing its copy as it likes; `insertBefore`
// tells where the new entry (if any) goes.
class AclBuilder {
public:
    // A null old list leaves the size at zero, and the new list then has room for the extra bytes
    // only.
    AclBuilder(PACL old, size_t extraBytes) {
        ACL_SIZE_INFORMATION size = {};
        if (old != nullptr) {
            GetAclInformation(old, &size, sizeof size, AclSizeInformation);
        }
        // AclBytesInUse already counts the old header, so the sum is a little more than needed.
        // The buffer is not resized afterwards, which keeps the pointer from Acl() valid while the
        // builder lives.
        m_bytes.resize(sizeof(ACL) + size.AclBytesInUse + extraBytes);
        InitializeAcl(Acl(), static_cast<DWORD>(m_bytes.size()), ACL_REVISION);
    }
    bool Add(const void* ace) {
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        // MAXDWORD appends, so entries end up in the order in which they are added.
        return AddAce(Acl(), ACL_REVISION, MAXDWORD, const_cast<void*>(ace), header->AceSize) !=
               FALSE;
    }
    PACL Acl() { return reinterpret_cast<PACL>(m_bytes.data()); }

private:
    std::vector<BYTE> m_bytes;
};

std::vector<BYTE> MakeAce(const AccessEntry& entry, PSID sid) {
    const DWORD sidBytes = GetLengthSid(sid);
    // The struct already holds the SID's first DWORD, which is taken off before the full SID is
    // added. The Users SID has 16 bytes, giving 12 - 4 + 16 = 24.
    std::vector<BYTE> bytes(sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + sidBytes);
    auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(bytes.data());
    ace->Header.AceType = entry.type;
    ace->Header.AceFlags = entry.flags;
    ace->Header.AceSize = static_cast<WORD>(bytes.size());
    ace->Mask = entry.mask;
    CopySid(sidBytes, &ace->SidStart, sid);
    return bytes;
}

// Where a new entry goes in a list of Windows' order (own denials, own
// allowances, inherited entries): a denial first, an allowance before the
// first inherited entry.
bool NewEntryGoesBefore(const ACE_HEADER* header, BYTE newType) {
    return newType == ACCESS_DENIED_ACE_TYPE || (header->AceFlags & INHERITED_ACE) != 0;
}

// Each caller passes exactly one of the three pointers: `added` puts an entry in, `removed` takes
// out every exact match, and `usersRights` replaces Users' own entries. Adding does not look for
// an equal entry, so a second AddEntry gives a second copy; HoldsEntry can tell beforehand.
void Rewrite(const std::string& path, const AccessEntry* added, const AccessEntry* removed,
             const AccessEntry* usersRights) {
    const UniqueHkey key = OpenExisting(path, READ_CONTROL | WRITE_DAC | WRITE_OWNER);
    const KeyDacl list = ReadDacl(key.Get(), path);
    const LocalPointer<void> users = SidOf(kUsersSid);
    LocalPointer<void> addedSid = added ? SidOf(added->sid) : nullptr;
    LocalPointer<void> removedSid = removed ? SidOf(removed->sid) : nullptr;
    std::vector<BYTE> newAce;
    if (added != nullptr) {
        newAce = MakeAce(*added, addedSid.get());
    } else if (usersRights != nullptr && usersRights->mask != 0) {
        newAce = MakeAce(*usersRights, users.get());
    }
    AclBuilder rebuilt(list.dacl, newAce.size());
    // With nothing to insert, the entry counts as placed from the start, and both insertions below
    // are skipped.
    bool placed = newAce.empty();
    const DWORD count = list.dacl != nullptr ? list.dacl->AceCount : 0;
    for (DWORD i = 0; i < count; ++i) {
        void* raw = nullptr;
        if (!GetAce(list.dacl, i, &raw)) {
            continue;
        }
        // `raw` serves for copying any kind of entry, `ace` only for comparing and may be null.
        const ACCESS_ALLOWED_ACE* ace = AceAt(list.dacl, i);
        if ((removed && Matches(ace, *removed, removedSid.get())) ||
            (usersRights && IsUsersOwnEntry(ace, users.get()))) {
            continue;  // taken out; a Users entry comes back as newAce
        }
        // The first byte of an entry is its type, so newAce[0] tells a denial from an allowance.
        if (!placed && NewEntryGoesBefore(static_cast<ACE_HEADER*>(raw), newAce[0])) {
            // If this fails, `placed` stays false and the last attempt after the loop reports the
            // error.
            placed = rebuilt.Add(newAce.data());
        }
        if (!rebuilt.Add(raw)) {
            Fail("cannot rebuild the access list of", path, static_cast<long>(GetLastError()));
        }
    }
    // Reached when no entry came after the right place, as for an allowance in a list without
    // inherited entries, or for any entry in an empty list.
    if (!placed && !rebuilt.Add(newAce.data())) {
        Fail("cannot rebuild the access list of", path, static_cast<long>(GetLastError()));
    }
    WriteDacl(key.Get(), path, rebuilt.Acl());
}

}  // namespace

// Does not throw: the texts for a failure or a missing owner are no SIDs, so IsTrustedOwner turns
// them down and the key is refused.
std::string OwnerOf(HKEY key) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PSID owner = nullptr;
    if (GetSecurityInfo(key, SE_REGISTRY_KEY, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                        nullptr, &descriptor) != ERROR_SUCCESS) {
        return "an unknown owner";
    }
    const LocalPointer<void> owned(descriptor);
    return owner != nullptr ? SidText(owner) : "no owner";
}

bool IsTrustedOwner(const std::string& sid) {
    for (const char* trusted : kTrustedOwners) {
        if (sid == trusted) {
            return true;
        }
    }
    return false;
}

// The handle must have been opened with REG_OPTION_OPEN_LINK and KEY_QUERY_VALUE; without the
// option it would already stand for the link's target. The type is checked as well, since an
// ordinary key may hold a value of this name.
bool IsLink(HKEY key) {
    DWORD type = REG_NONE;
    return RegQueryValueExA(key, "SymbolicLinkValue", nullptr, &type, nullptr, nullptr) ==
               ERROR_SUCCESS &&
           type == REG_LINK;
}

// Gives an empty handle if any component is missing, and throws for a link or an untrusted owner
// anywhere on the path.
UniqueHkey OpenTrustedKey(const std::string& path, REGSAM access) {
    return Walk(path, access, nullptr);
}

// False means missing. A key that is there but refused throws instead, so it is not mistaken for
// one that may be made.
bool TrustedKeyExists(const std::string& path) {
    return static_cast<bool>(OpenTrustedKey(path, KEY_QUERY_VALUE));
}

// Returns only the keys that were missing, top first. If only SOFTWARE exists, "SOFTWARE\A\B"
// gives "SOFTWARE\A" and then "SOFTWARE\A\B"; if all exist, the list is empty.
std::vector<std::string> MakeTrustedKeyPath(const std::string& path) {
    std::vector<std::string> made;
    Walk(path, KEY_QUERY_VALUE, &made);
    return made;
}

bool HoldsEntry(const std::string& path, const AccessEntry& entry) {
    const UniqueHkey key = OpenExisting(path, READ_CONTROL);
    const KeyDacl list = ReadDacl(key.Get(), path);
    const LocalPointer<void> sid = SidOf(entry.sid);
    for (DWORD i = 0; list.dacl != nullptr && i < list.dacl->AceCount; ++i) {
        if (Matches(AceAt(list.dacl, i), entry, sid.get())) {
            return true;
        }
    }
    return false;
}

void AddEntry(const std::string& path, const AccessEntry& entry) {
    Rewrite(path, &entry, nullptr, nullptr);
}

void RemoveEntry(const std::string& path, const AccessEntry& entry) {
    Rewrite(path, nullptr, &entry, nullptr);
}

// No value means a null list, where everyone has every right; 0 means a list without an entry of
// Users' own.
std::optional<DWORD> UsersOwnRights(const std::string& path) {
    const UniqueHkey key = OpenExisting(path, READ_CONTROL);
    const KeyDacl list = ReadDacl(key.Get(), path);
    if (list.dacl == nullptr) {
        return std::nullopt;
    }
    const LocalPointer<void> users = SidOf(kUsersSid);
    DWORD rights = 0;
    for (DWORD i = 0; i < list.dacl->AceCount; ++i) {
        const ACCESS_ALLOWED_ACE* ace = AceAt(list.dacl, i);
        if (IsUsersOwnEntry(ace, users.get())) {
            // Several entries are joined into one mask, 0x1 and 0x8 giving 0x9. SetUsersOwnRights
            // writes a single entry, so it can give back the same rights but not the same number
            // of entries.
            rights |= ace->Mask;
        }
    }
    return rights;
}

void SetUsersOwnRights(const std::string& path, DWORD rights) {
    // Flags of 0 make this an entry that IsUsersOwnEntry recognizes, so a later call finds and
    // replaces it.
    const AccessEntry users = {ACCESS_ALLOWED_ACE_TYPE, 0, rights, kUsersSid};
    Rewrite(path, nullptr, nullptr, &users);
}

// Lists the entries in their stored order, which matters for reading the result, since denials and
// allowances take effect by position.
std::vector<std::string> DescribeAccess(const std::string& path) {
    const UniqueHkey key = OpenExisting(path, READ_CONTROL);
    std::vector<std::string> lines = {"owner " + OwnerOf(key.Get())};
    const KeyDacl list = ReadDacl(key.Get(), path);
    if (list.dacl == nullptr) {
        lines.push_back("no access list: everyone may do everything");
        return lines;
    }
    for (DWORD i = 0; i < list.dacl->AceCount; ++i) {
        const ACCESS_ALLOWED_ACE* entry = AceAt(list.dacl, i);
        if (entry == nullptr) {
            lines.push_back("an entry of another type");
            continue;
        }
        const BYTE flags = entry->Header.AceFlags;
        char mask[16];
        std::snprintf(mask, sizeof mask, "0x%08lx", static_cast<unsigned long>(entry->Mask));
        std::string line =
            std::string(entry->Header.AceType == ACCESS_ALLOWED_ACE_TYPE ? "allow " : "deny ") +
            SidText(SidIn(entry)) + " " + mask;
        if (flags & INHERITED_ACE) {
            line += " inherited";
        }
        if (flags & kPassedOn) {
            line += " passed on";
        }
        if (flags & INHERIT_ONLY_ACE) {
            line += " to subkeys only";
        }
        lines.push_back(line);
    }
    return lines;
}

// A missing key, or one whose counts cannot be read, is not reported as empty. A link or an
// untrusted owner throws.
bool KeyIsEmpty(const std::string& path) {
    const UniqueHkey key = OpenTrustedKey(path, KEY_QUERY_VALUE);
    DWORD subkeys = 0;
    DWORD values = 0;
    return key &&
           RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                            &values, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
           subkeys == 0 && values == 0;
}

// The path needs at least one backslash, to split it into parent and name. RegDeleteKey refuses a
// key that still has subkeys, but values go with the key.
void DeleteKey(const std::string& path) {
    const size_t slash = path.rfind('\\');
    // Deleting by name under this checked handle avoids resolving the whole path from HKLM again.
    const UniqueHkey parent = OpenExisting(path.substr(0, slash), KEY_QUERY_VALUE);
    // Checked as itself first: RegDeleteKey removes a link, never its target.
    OpenExisting(path, DELETE);
    const LONG result = RegDeleteKeyA(parent.Get(), path.substr(slash + 1).c_str());
    if (result != ERROR_SUCCESS) {
        Fail("cannot delete", path, result);
    }
}

std::vector<std::string> SubkeyNames(const std::string& path) {
    const UniqueHkey key = OpenExisting(path, KEY_ENUMERATE_SUB_KEYS);
    std::vector<std::string> names;
    // A key name has at most 255 characters, which leaves room for the terminator.
    char name[256];
    for (DWORD i = 0;; ++i) {
        // Set anew each time round, because the call overwrites it with the length of the name it
        // found.
        DWORD length = sizeof name;
        const LONG result =
            RegEnumKeyExA(key.Get(), i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) {
            return names;
        }
        if (result != ERROR_SUCCESS) {
            Fail("cannot list the subkeys of", path, result);
        }
        names.emplace_back(name, length);
    }
}

// `what` picks the parts of the text that are applied, so one text with both owner and list can be
// set in two calls, as RepairClientKey does. The handle needs WRITE_OWNER for the owner and
// WRITE_DAC for the list.
void SetSecurityText(HKEY key, const std::string& path, SECURITY_INFORMATION what,
                     const std::string& sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
        Fail("cannot make the access list for", path, static_cast<long>(GetLastError()));
    }
    const LocalPointer<void> owned(descriptor);
    const LONG result = RegSetKeySecurity(key, what, descriptor);
    if (result != ERROR_SUCCESS) {
        Fail("cannot set the owner and access list of", path, result);
    }
}
