/*
 * Checks edits of a registry key's access list by comparing whole lists. Small helpers build
 * entries from a SID, rights and flags. A table then pairs a starting list with one edit and the
 * list it must give, and a single loop runs the rows. The expected lists keep one order: the key's
 * own denials, its own allowances, then inherited entries. The last test changes nothing and only
 * reads Users' rights back.
 */
#include "tools/kelvaro-grant/AccessList.h"

#include <gtest/gtest.h>

namespace {

using acl::Entry;
using acl::List;

constexpr char kSystem[] = "S-1-5-18";
constexpr char kAdmins[] = "S-1-5-32-544";
constexpr char kUser[] = "S-1-5-21-1-2-3-1000";

Entry Allow(const char* sid, uint32_t mask, uint8_t flags = 0) {
    return {acl::kAllow, flags, mask, sid, {}};
}
Entry Deny(const char* sid, uint32_t mask, uint8_t flags = 0) {
    return {acl::kDeny, flags, mask, sid, {}};
}
// Works on a copy, so Inherited(kLimit) is a twin of kLimit that differs in this one flag, and
// kLimit itself stays as it is.
Entry Inherited(Entry entry) {
    entry.flags |= acl::kInherited;
    return entry;
}
// An object entry, kept as its bytes.
Entry Other() {
    // Mask and SID stay empty, and what the entry says is only in its bytes. An edit that rebuilt
    // it from the other fields would lose them.
    return {0x05, 0, 0, "", {0x05, 0x00, 0x08, 0x00, 0x01, 0x00, 0x00, 0x00}};
}

const uint8_t kPassedOn = acl::kContainerInherit;
// Inherit-only means that the entry doesn't apply to the key itself, and no-propagate stops it
// after the direct subkeys. kPassedOn has neither, so it applies to the key as well.
const uint8_t kSubkeysOnly = acl::kContainerInherit | acl::kInheritOnly | acl::kNoPropagateInherit;

// edit is a plain function pointer, so the lambdas in the table can't capture and use only
// constants of this file.
struct EditCase {
    const char* what;
    List before;
    List (*edit)(const List&);
    List after;
};

// Has to stand before kEdits, whose rows copy it while the file's globals are set up in order.
const Entry kLimit = Deny("S-1-3-0", 0x000c0020, kSubkeysOnly);
const Entry kOwnerRights = Allow("S-1-3-4", 0x0002001f, kSubkeysOnly);

// Users' own rights are replaced and not added to: with 0 given, the old 0x13 goes. Inherited
// entries keep their order among themselves, even an allowance before a denial.
const EditCase kEdits[] = {
    {"an allowance goes after the key's denials and before inherited entries",
     {Deny(kUser, 1), Inherited(Allow(kSystem, 0xf003f))},
     [](const List& l) { return acl::WithEntry(l, kOwnerRights); },
     {Deny(kUser, 1), kOwnerRights, Inherited(Allow(kSystem, 0xf003f))}},
    {"a denial goes before the key's own allowances",
     {Allow(kAdmins, 0xf003f), Allow(kSystem, 0xf003f), Inherited(Allow(kUser, 1))},
     [](const List& l) { return acl::WithEntry(l, kLimit); },
     {kLimit, Allow(kAdmins, 0xf003f), Allow(kSystem, 0xf003f), Inherited(Allow(kUser, 1))}},
    {"an entry already there is not added twice",
     {kLimit, Allow(kAdmins, 0xf003f)},
     [](const List& l) { return acl::WithEntry(l, kLimit); },
     {kLimit, Allow(kAdmins, 0xf003f)}},
    {"a list out of order comes back in canonical order, each group in its order",
     {Inherited(Allow(kSystem, 1)), Allow(kAdmins, 2), Deny(kUser, 3), Inherited(Deny(kUser, 4)),
      Deny(kSystem, 5)},
     [](const List& l) { return acl::WithEntry(l, kLimit); },
     {Deny(kUser, 3), Deny(kSystem, 5), kLimit, Allow(kAdmins, 2), Inherited(Allow(kSystem, 1)),
      Inherited(Deny(kUser, 4))}},
    {"taking an entry out takes every copy, and leaves its inherited twin",
     {kLimit, Allow(kAdmins, 0xf003f), kLimit, Inherited(kLimit)},
     [](const List& l) { return acl::WithoutEntry(l, kLimit); },
     {Allow(kAdmins, 0xf003f), Inherited(kLimit)}},
    {"taking out an entry that differs in its rights or flags changes nothing",
     {Deny("S-1-3-0", 0x000c0020, kPassedOn), Deny("S-1-3-0", 0x00000020, kSubkeysOnly)},
     [](const List& l) { return acl::WithoutEntry(l, kLimit); },
     {Deny("S-1-3-0", 0x000c0020, kPassedOn), Deny("S-1-3-0", 0x00000020, kSubkeysOnly)}},
    {"Users' own entry is widened into one entry",
     {Allow(kSystem, 0xf003f), Allow(acl::kUsersSid, 0x1), Allow(acl::kUsersSid, 0x2),
      Inherited(Allow(acl::kUsersSid, 0x20019))},
     [](const List& l) { return acl::WithUsersOwnRights(l, 0x13); },
     {Allow(kSystem, 0xf003f), Allow(acl::kUsersSid, 0x13),
      Inherited(Allow(acl::kUsersSid, 0x20019))}},
    {"a Users entry passed on to subkeys is not the key's own, and stays",
     {Allow(acl::kUsersSid, 0x20019, kPassedOn)},
     [](const List& l) { return acl::WithUsersOwnRights(l, 0x4); },
     {Allow(acl::kUsersSid, 0x20019, kPassedOn), Allow(acl::kUsersSid, 0x4)}},
    {"no rights take Users' own entry out; a Users denial stays",
     {Deny(acl::kUsersSid, 0x2), Allow(acl::kUsersSid, 0x13), Allow(kAdmins, 0xf003f)},
     [](const List& l) { return acl::WithUsersOwnRights(l, 0); },
     {Deny(acl::kUsersSid, 0x2), Allow(kAdmins, 0xf003f)}},
    {"an entry of another type is kept whole, among the key's own allowances",
     {Other(), Deny(kUser, 1), Inherited(Allow(kSystem, 1))},
     [](const List& l) { return acl::WithUsersOwnRights(l, 0x4); },
     {Deny(kUser, 1), Other(), Allow(acl::kUsersSid, 0x4), Inherited(Allow(kSystem, 1))}},
};

// EXPECT lets the remaining rows run after one fails, and the row's text says which it was.
TEST(AccessListEdit, GivesTheListInCanonicalOrderWithInheritedEntriesKept) {
    for (const EditCase& c : kEdits) {
        EXPECT_EQ(c.edit(c.before), c.after) << c.what;
    }
}

TEST(AccessListEdit, ReadsUsersOwnRightsFromTheKeysOwnAllowancesOnly) {
    // Only the first two entries count: 0x1 | 0x10 = 0x11. The others are inherited, passed on to
    // subkeys or a denial, and any of them would add a bit: the passed-on 0x4 would make it 0x15.
    const List list = {Allow(acl::kUsersSid, 0x1), Allow(acl::kUsersSid, 0x10),
                       Inherited(Allow(acl::kUsersSid, 0x20019)),
                       Allow(acl::kUsersSid, 0x4, kPassedOn), Deny(acl::kUsersSid, 0x2)};
    EXPECT_EQ(acl::UsersOwnRights(list), 0x11u);
    EXPECT_EQ(acl::UsersOwnRights({}), 0u);
}

}  // namespace
