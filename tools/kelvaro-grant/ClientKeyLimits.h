#pragma once

// What a user gets on a key it makes under the camera maker's key, where
// the installer lets every user create the client key.
//
// A key takes its creator as owner, and SOFTWARE passes a creator-owner
// entry of every right down: its maker could make links in it, or lock
// every other user out. Two entries on the vendor key, passed on to its
// direct subkeys only, leave the maker no more than the client key needs:
// a denial of links, list changes and owner changes for CREATOR OWNER,
// inherited ahead of SOFTWARE's allowance, and an OWNER RIGHTS entry that
// replaces the rights an owner has over its list by reading and writing
// values. A key made with a list of the user's own escapes them (Windows
// merges the parent's entries into it, or none into a protected one):
// such a key is repaired (ClientKeyRepair.h).

#include "AccessList.h"
#include "ClientKeyRepair.h"

// The two entries, as the vendor key holds them.
extern const acl::Entry kCreatorOwnerLimit;
extern const acl::Entry kOwnerRightsLimit;

// The list a client key gets when it is repaired: owned by Administrators,
// SYSTEM and Administrators with every right, Users reading and writing
// values, as the viewer makes it.
extern const char kRepairedClientKey[];

// The registry side of the repair, with wide calls, each key opened as
// itself.
class Win32ClientKeys : public ClientKeyPlatform {
public:
    long Inspect(const std::string& path, Facts& facts) override;
    long EnableTakeOwnership() override;
    long MakeAdministratorsOwner(const std::string& path) override;
    long WriteClientKeyList(const std::string& path) override;
};
