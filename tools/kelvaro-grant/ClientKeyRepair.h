#pragma once

// The repair of one key that a user made under the vendor key, where any
// user may create the client key: a key a user owns takes Administrators as
// owner and the client key's list (SYSTEM and Administrators with every
// right, Users reading and writing values), so that its maker can't lock
// the other users out, or the installer.
//
// A user may also give such a key a list that shuts SYSTEM and
// Administrators out. Its owner can still be taken, with the take-ownership
// privilege, on the key opened as itself: that changes a registry link's
// own owner, never its target's, so the link check may follow the
// takeover. Whatever can't be repaired is reported, never raised: one
// user's key must not fail the machine's install.
//
// The registry side is a seam (ClientKeyPlatform), faked by the tests.

#include <string>

// What the repair needs of the registry, each on the key HKLM\path opened
// as itself (never a link's target). Results are Windows error codes,
// 0 for success.
class ClientKeyPlatform {
public:
    struct Facts {
        bool link = false;
        std::string owner;  // a SID
    };

    virtual ~ClientKeyPlatform() = default;
    // Reads whether the key is a registry link, and its owner.
    virtual long Inspect(const std::string& path, Facts& facts) = 0;
    // Switches on the right to take any key's ownership.
    virtual long EnableTakeOwnership() = 0;
    virtual long MakeAdministratorsOwner(const std::string& path) = 0;
    // The client key's list, protected from the vendor key's entries.
    virtual long WriteClientKeyList(const std::string& path) = 0;
};

struct ClientKeyRepair {
    enum class Outcome {
        kLeftAlone,  // owned by SYSTEM, Administrators or TrustedInstaller
        kRepaired,
        kTakenOver,  // its list shut administrators out; repaired after taking it
        kLink,       // a registry link: nothing behind it is touched
        kSkipped,    // can't be repaired: `step` failed with `error`
    };
    Outcome outcome = Outcome::kLeftAlone;
    long error = 0;
    std::string step;  // what failed, in words ("open", "take the ownership of", ...)
};

ClientKeyRepair RepairClientKey(ClientKeyPlatform& platform, const std::string& path);
