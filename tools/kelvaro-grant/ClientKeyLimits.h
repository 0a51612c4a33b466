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
// values.

#include <string>

#include "KeyAccess.h"

// The two entries, as the vendor key holds them.
extern const AccessEntry kCreatorOwnerLimit;
extern const AccessEntry kOwnerRightsLimit;

// The list a client key gets when it is repaired: owned by Administrators,
// SYSTEM and Administrators with every right, Users reading and writing
// values, as the viewer makes it.
extern const char kRepairedClientKey[];

// Whether the key is one the installer's grant may leave as a user made it:
// owned by SYSTEM, Administrators or TrustedInstaller.
bool ClientKeyIsTrusted(const std::string& path);

// Gives the key Administrators as owner and the repaired list. Raises
// a refusal (KeyAccessError::refused) for a registry link, which is never followed.
void RepairClientKey(const std::string& path);
