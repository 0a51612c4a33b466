#pragma once

// A registry key's access list as plain data, and the edits the grant
// program makes to it. The registry side reads a list into entries, calls
// one of the edits and writes the result back; the edits themselves touch
// no key, so their rules are tested natively.
//
// Every edit returns the list in Windows' canonical order: the key's own
// denials, then its own allowances (and entries of other types), then the
// inherited entries in the order they came. Inherited entries are never
// added, taken out or changed: they belong to the parent's list.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace acl {

// ACE types and flags, with Windows' values.
constexpr uint8_t kAllow = 0x00;  // ACCESS_ALLOWED_ACE_TYPE
constexpr uint8_t kDeny = 0x01;   // ACCESS_DENIED_ACE_TYPE
constexpr uint8_t kObjectInherit = 0x01;
constexpr uint8_t kContainerInherit = 0x02;
constexpr uint8_t kNoPropagateInherit = 0x04;
constexpr uint8_t kInheritOnly = 0x08;
constexpr uint8_t kInherited = 0x10;

constexpr char kUsersSid[] = "S-1-5-32-545";

// One entry. An entry of another type than allow or deny (an object or a
// callback entry) is kept whole in `other`, its type and flags beside it,
// and is never matched by an edit.
struct Entry {
    uint8_t type = kAllow;
    uint8_t flags = 0;
    uint32_t mask = 0;
    std::string sid;
    std::vector<uint8_t> other;

    bool IsInherited() const { return (flags & kInherited) != 0; }
    bool operator==(const Entry& that) const {
        return type == that.type && flags == that.flags && mask == that.mask && sid == that.sid &&
               other == that.other;
    }
};
using List = std::vector<Entry>;

// The list with `entry` in it, once: an equal entry already there is not
// added again.
List WithEntry(const List& list, const Entry& entry);
// The list without any entry equal to `entry`.
List WithoutEntry(const List& list, const Entry& entry);
// The list with the key's own Users entry holding exactly `rights`: the
// Users allowances of the key alone (not inherited, not passed on) become
// one, or none for 0. Other Users entries stay.
List WithUsersOwnRights(const List& list, uint32_t rights);

bool Holds(const List& list, const Entry& entry);
// The rights of the key's own Users allowances; 0 without any.
uint32_t UsersOwnRights(const List& list);

// The list in canonical order, each group keeping its own order.
List CanonicalOrder(const List& list);

// Rights as the log, the journal and the record write them: "0x0002001f".
std::string MaskText(uint32_t mask);
std::optional<uint32_t> ParseMask(const std::string& text);

}  // namespace acl
