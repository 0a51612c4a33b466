/*
 * Checks how RepairClientKey deals with a registry key, against a fake that holds one key in
 * memory. Each test sets the key's state, runs the repair once and looks at the outcome, and often
 * at the recorded calls or the key that is left. An open key is judged after the first inspection.
 * A locked one is first taken over, by privilege, owner and list in that order, and then inspected
 * again. The platform calls return 0 for success and an error code otherwise.
 */
#include "tools/kelvaro-grant/ClientKeyRepair.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

constexpr long kAccessDenied = 5;
constexpr long kNotAllAssigned = 1300;
constexpr char kAdmins[] = "S-1-5-32-544";
constexpr char kUser[] = "S-1-5-21-1-2-3-1000";
constexpr char kPath[] = "SOFTWARE\\Quelbrin\\UserCam";

// One key as Windows would hold it: its owner, whether it is a link, and
// whether its list lets administrators in. Taking ownership needs the
// privilege switched on; an owner may always write the list.
class FakeKeys : public ClientKeyPlatform {
public:
    // The defaults describe an open key that belongs to a user and is no link, the case that gets
    // repaired. A test changes only what differs from that.
    struct Key {
        std::string owner = kUser;
        bool link = false;
        bool adminsShutOut = false;
        bool ownListWritten = false;
    };
    Key key;
    bool privilegeHeld = true;
    bool privilegeOn = false;
    std::vector<std::string> calls;

    long Inspect(const std::string&, Facts& facts) override {
        // Recorded before the outcome is known, so refused calls show up in the order too.
        calls.push_back("inspect");
        if (key.adminsShutOut) {
            return kAccessDenied;
        }
        facts = {key.link, key.owner};
        return 0;
    }
    long EnableTakeOwnership() override {
        calls.push_back("privilege");
        // Without the privilege this stays off, and a later attempt to take a locked key's
        // ownership is refused.
        privilegeOn = privilegeHeld;
        return privilegeHeld ? 0 : kNotAllAssigned;
    }
    long MakeAdministratorsOwner(const std::string&) override {
        calls.push_back("owner");
        if (key.adminsShutOut && !privilegeOn) {
            return kAccessDenied;
        }
        key.owner = kAdmins;
        return 0;
    }
    long WriteClientKeyList(const std::string&) override {
        calls.push_back("list");
        // This is why the owner has to change before the list is written: a locked key accepts a
        // new list only from its owner. Writing it also unlocks the key for the next inspection.
        if (key.owner != kAdmins && key.adminsShutOut) {
            return kAccessDenied;
        }
        key.adminsShutOut = false;
        key.ownListWritten = true;
        return 0;
    }
};

using Outcome = ClientKeyRepair::Outcome;

// The second inspection is needed because the first was refused and filled in no facts.
TEST(ClientKeyRepair, ALockedKeyIsTakenOverThenGivenTheClientKeysList) {
    FakeKeys keys;
    keys.key.adminsShutOut = true;
    const ClientKeyRepair repair = RepairClientKey(keys, kPath);
    EXPECT_EQ(repair.outcome, Outcome::kTakenOver);
    EXPECT_EQ(keys.key.owner, kAdmins);
    EXPECT_TRUE(keys.key.ownListWritten);
    EXPECT_EQ(keys.calls,
              (std::vector<std::string>{"inspect", "privilege", "owner", "list", "inspect"}));
}

// A locked key shows that it is a link only after the takeover. The inspection is the last call,
// so nothing is done after the link is found.
TEST(ClientKeyRepair, ALockedLinkKeepsOnlyItsOwnNewOwnerAndList) {
    FakeKeys keys;
    keys.key.adminsShutOut = true;
    keys.key.link = true;
    EXPECT_EQ(RepairClientKey(keys, kPath).outcome, Outcome::kLink);
    EXPECT_EQ(keys.calls.back(), "inspect");
}

TEST(ClientKeyRepair, AnOpenLinkIsRefusedBeforeAnythingChanges) {
    FakeKeys keys;
    keys.key.link = true;
    EXPECT_EQ(RepairClientKey(keys, kPath).outcome, Outcome::kLink);
    EXPECT_EQ(keys.calls, std::vector<std::string>{"inspect"});
    EXPECT_EQ(keys.key.owner, kUser);
}

// Open and already owned by administrators, so its list isn't replaced.
TEST(ClientKeyRepair, AKeyOfAnAdministratorsIsLeftAlone) {
    FakeKeys keys;
    keys.key.owner = kAdmins;
    EXPECT_EQ(RepairClientKey(keys, kPath).outcome, Outcome::kLeftAlone);
    EXPECT_FALSE(keys.key.ownListWritten);
}

TEST(ClientKeyRepair, AUsersKeyIsRepaired) {
    FakeKeys keys;
    EXPECT_EQ(RepairClientKey(keys, kPath).outcome, Outcome::kRepaired);
    EXPECT_EQ(keys.key.owner, kAdmins);
    EXPECT_TRUE(keys.key.ownListWritten);
}

TEST(ClientKeyRepair, WithoutThePrivilegeALockedKeyIsSkippedWithTheReason) {
    FakeKeys keys;
    keys.key.adminsShutOut = true;
    keys.privilegeHeld = false;
    const ClientKeyRepair repair = RepairClientKey(keys, kPath);
    EXPECT_EQ(repair.outcome, Outcome::kSkipped);
    // The error is the privilege's 1300 and not the 5 of the first inspection, which tells why the
    // takeover failed.
    EXPECT_EQ(repair.error, kNotAllAssigned);
    EXPECT_EQ(keys.key.owner, kUser);
}

// Wine ignores the privilege on open: the owner can't be taken.
class NoTakeover : public FakeKeys {
    // Refuses even with the privilege on, so the failure falls on the ownership step.
    long MakeAdministratorsOwner(const std::string&) override { return kAccessDenied; }
};

TEST(ClientKeyRepair, AnOwnerThatCantBeTakenSkipsTheKey) {
    NoTakeover keys;
    keys.key.adminsShutOut = true;
    const ClientKeyRepair repair = RepairClientKey(keys, kPath);
    EXPECT_EQ(repair.outcome, Outcome::kSkipped);
    EXPECT_EQ(repair.error, kAccessDenied);
    EXPECT_EQ(repair.step, "take the ownership of");
}

class Missing : public FakeKeys {
    // Fails with 2, Windows' code for a file not found, and not with the access denied that a
    // locked key gives.
    long Inspect(const std::string&, Facts&) override { return 2; }
};

TEST(ClientKeyRepair, AKeyThatCantBeOpenedForAnotherReasonIsSkipped) {
    Missing keys;
    const ClientKeyRepair repair = RepairClientKey(keys, kPath);
    EXPECT_EQ(repair.outcome, Outcome::kSkipped);
    EXPECT_EQ(repair.error, 2);
    EXPECT_EQ(repair.step, "open");
}

}  // namespace
