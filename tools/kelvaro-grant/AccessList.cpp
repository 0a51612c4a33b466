#include "AccessList.h"

#include <algorithm>
#include <cstdio>

namespace acl {

namespace {

constexpr uint8_t kPassedOn = kObjectInherit | kContainerInherit | kInheritOnly;

bool IsUsersOwnAllowance(const Entry& entry) {
    return entry.type == kAllow && entry.other.empty() &&
           (entry.flags & (kInherited | kPassedOn)) == 0 && entry.sid == kUsersSid;
}

// 0: the key's own denials; 1: its own other entries; 2: inherited ones.
int Group(const Entry& entry) {
    if (entry.IsInherited()) {
        return 2;
    }
    return entry.type == kDeny && entry.other.empty() ? 0 : 1;
}

}  // namespace

List CanonicalOrder(const List& list) {
    List ordered = list;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Entry& a, const Entry& b) { return Group(a) < Group(b); });
    return ordered;
}

List WithEntry(const List& list, const Entry& entry) {
    List added = list;
    if (!Holds(list, entry)) {
        added.push_back(entry);
    }
    return CanonicalOrder(added);
}

List WithoutEntry(const List& list, const Entry& entry) {
    List kept;
    std::copy_if(list.begin(), list.end(), std::back_inserter(kept),
                 [&](const Entry& e) { return !(e == entry); });
    return CanonicalOrder(kept);
}

List WithUsersOwnRights(const List& list, uint32_t rights) {
    List edited;
    std::copy_if(list.begin(), list.end(), std::back_inserter(edited),
                 [](const Entry& e) { return !IsUsersOwnAllowance(e); });
    if (rights != 0) {
        edited.push_back({kAllow, 0, rights, kUsersSid, {}});
    }
    return CanonicalOrder(edited);
}

bool Holds(const List& list, const Entry& entry) {
    return std::find(list.begin(), list.end(), entry) != list.end();
}

uint32_t UsersOwnRights(const List& list) {
    uint32_t rights = 0;
    for (const Entry& entry : list) {
        if (IsUsersOwnAllowance(entry)) {
            rights |= entry.mask;
        }
    }
    return rights;
}

std::string MaskText(uint32_t mask) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(mask));
    return text;
}

std::optional<uint32_t> ParseMask(const std::string& text) {
    if (text.size() != 10 || text.compare(0, 2, "0x") != 0) {
        return std::nullopt;
    }
    uint32_t mask = 0;
    for (size_t i = 2; i < text.size(); ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) {
            return std::nullopt;
        }
        mask = mask << 4 | static_cast<uint32_t>(digit);
    }
    return mask;
}

}  // namespace acl
