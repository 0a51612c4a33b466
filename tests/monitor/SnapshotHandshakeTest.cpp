/*
 * Drives the monitor's snapshot poll against a fake platform and checks the exact calls and
 * registry writes it makes. A test seeds the fake registry, sets a driver description if it wants
 * a client key, polls, and then reads the call log, the printed text and the messages. Within a
 * poll the client key is opened or created first, then the camera status is read and answered. A
 * status of 3 is a pending request that goes to the client or the viewer and is then set to 2, so
 * a test that wants another answer must set 3 again. The log grows across polls, which is why
 * several tests expect the sum of two calls.
 */
#include <gtest/gtest.h>

#include <optional>

#include "TestMonitor.h"
#include "monitor/CameraDriverInterface.h"

namespace {

const std::string kCamera = camera::kCameraKey;
// The monitor builds this name from the prefix and the driver description, so a test reaches this
// key only after SetDriverDesc("TestCam").
const std::string kClient = std::string(camera::kClientKeyPrefix) + "TestCam";

class Handshake : public ::testing::Test {
protected:
    Handshake() : monitor(fake) {
        fake.registry.AddKey(kCamera);
        fake.registry.AddKey("SOFTWARE");
    }

    // An empty status deletes the value but leaves the camera key in place, which is a different
    // case from a camera key that doesn't exist.
    void SetStatus(std::optional<uint32_t> status) {
        if (status) {
            fake.registry.SetDwordValue(kCamera, camera::kSnapShotStatus, *status);
        } else {
            fake.registry.DeleteValue(kCamera, camera::kSnapShotStatus);
        }
    }

    // Keeps the signals and value writes, in order, and drops opens, queries and closes, so a test
    // can state the answer without fixing how it was reached.
    CallLog Actions() const { return Filter(fake.log, {"SetEvent", "set "}); }

    // Must stay declared before the monitor, which is constructed from it: members are built in
    // this order and destroyed in reverse.
    FakePlatform fake;
    TestMonitor monitor;
};

}  // namespace

// A 3 goes to the client only when its custom value is nonzero; a missing value counts as 0 and
// the viewer is refreshed instead. A missing status is handled like 0: hide the viewer and reset
// the client's values. The other statuses in the table cause no action.
TEST_F(Handshake, ActsOnEveryStatusAsTheTableSays) {
    const struct {
        const char* name;
        std::optional<uint32_t> status;
        bool clientKey;
        std::optional<uint32_t> customClient;
        CallLog actions;
    } rows[] = {
        {"3, no client key", 3, false, {}, {"SetEvent refresh", "set camera.SnapShotStatus=2"}},
        {"3, client value missing",
         3,
         true,
         {},
         {"SetEvent refresh", "set camera.SnapShotStatus=2"}},
        {"3, client 0", 3, true, 0, {"SetEvent refresh", "set camera.SnapShotStatus=2"}},
        {"3, client 5", 3, true, 5, {"set client.SnapshotStatus=1", "set camera.SnapShotStatus=2"}},
        {"0, no client key", 0, false, {}, {"SetEvent hide"}},
        {"0, client key",
         0,
         true,
         7,
         {"SetEvent hide", "set client.SnapshotCustomClient=0", "set client.SnapshotStatus=0"}},
        {"missing, client key",
         {},
         true,
         7,
         {"SetEvent hide", "set client.SnapshotCustomClient=0", "set client.SnapshotStatus=0"}},
        {"2", 2, true, 5, {}},
        {"1", 1, true, 5, {}},
        {"7", 7, false, {}, {}},
    };
    for (const auto& row : rows) {
        // Each row gets its own platform, so neither log entries nor registry values carry over
        // from the row before.
        FakePlatform f;
        TestMonitor m(f);
        f.registry.AddKey(kCamera);
        if (row.status) {
            f.registry.SetDwordValue(kCamera, camera::kSnapShotStatus, *row.status);
        }
        // Rows without a client key also leave the description unset, because with one the monitor
        // would create the missing key itself.
        if (row.clientKey) {
            m.SetDriverDesc("TestCam");
            f.registry.AddKey(kClient);
            // Starts at 9, a value the handshake doesn't write in any row, so it can't be mistaken
            // for the 1 or 0 written as an answer.
            f.registry.SetDwordValue(kClient, camera::kSnapshotStatus, 9);
            if (row.customClient) {
                f.registry.SetDwordValue(kClient, camera::kSnapshotCustomClient, *row.customClient);
            }
        }
        m.PollSnapshotStatus();
        EXPECT_EQ(Filter(f.log, {"SetEvent", "set "}), row.actions) << row.name;
        // The client's choice is read only for a pending 3. A status of 0 resets the client
        // without asking, as the rows with custom value 7 show.
        EXPECT_EQ(Contains(f.log, "query client.SnapshotCustomClient"),
                  row.clientKey && row.status == 3u)
            << row.name;
        EXPECT_EQ(f.registry.OpenHandles(), 0) << row.name;
    }
}

TEST_F(Handshake, ClosesTheCameraKeyBeforeTheClientKey) {
    monitor.SetDriverDesc("TestCam");
    fake.registry.AddKey(kClient);
    SetStatus(3);
    monitor.PollSnapshotStatus();
    EXPECT_EQ(Filter(fake.log, {"close"}), (CallLog{"close camera", "close client"}));
}

TEST_F(Handshake, CreatesAMissingClientKeyOnNtWithUsersGrantedReadWrite) {
    monitor.SetDriverDesc("TestCam");
    SetStatus(3);
    fake.system.version = {6, 0, win32::kPlatformNt};
    monitor.PollSnapshotStatus();

    // The whole order matters here. The client key is tried first, and its absence leads to the
    // creation path, which takes the security of SOFTWARE as its base. The ACL, the descriptors
    // and the SOFTWARE handle are released before the camera key is opened, while the new client
    // handle stays open to the end.
    const CallLog expected = {
        "GetVersionExA",
        "open client",
        "RegOpenKeyA SOFTWARE",
        "GetSecurityInfo",
        "SetEntriesInAclA",
        "LocalAlloc 20",
        "InitializeSecurityDescriptor",
        "SetSecurityDescriptorDacl",
        "RegCreateKeyExA client",
        "LocalFree new acl",
        "LocalFree new descriptor",
        "LocalFree software descriptor",
        "close SOFTWARE",
        "open camera",
        "query camera.SnapShotStatus",
        "query client.SnapshotCustomClient",
        "SetEvent refresh",
        "set camera.SnapShotStatus=2",
        "close camera",
        "close client",
    };
    EXPECT_EQ(fake.log, expected);
    EXPECT_TRUE(fake.registry.HasKey(kClient));
    EXPECT_EQ(fake.system.printed, "");

    const FakeAccessControl& acl = fake.accessControl;
    // This is the union of the Windows read and write key rights, 0x20019 | 0x20006 = 0x2001F; it
    // doesn't include full control.
    EXPECT_EQ(acl.lastGrant.permissions, 0x2001Fu);
    EXPECT_EQ(acl.lastGrant.mode, 1);
    EXPECT_EQ(acl.lastGrant.inheritance, 3u);
    EXPECT_EQ(acl.lastGrant.multipleTrusteeOperation, 0);
    EXPECT_EQ(acl.lastGrant.trusteeForm, 0) << "the group is named by its SID";
    EXPECT_EQ(acl.lastGrant.trusteeType, 5);
    EXPECT_EQ(acl.lastTrusteeSid, "S-1-5-32-545") << "BUILTIN\\Users, whatever its translated name";
    EXPECT_EQ(acl.lastOldDacl, acl.softwareDacl) << "the grant is not merged with the old DACL";
    EXPECT_EQ(acl.lastRevision, 1u);
    EXPECT_TRUE(acl.lastDaclPresent);
    EXPECT_FALSE(acl.lastDaclDefaulted);
    // The descriptor that received the DACL must be the one handed to the key creation, or the
    // grant would have no effect on the new key.
    EXPECT_EQ(acl.lastDaclDescriptor, fake.registry.lastCreateDescriptor);
    // A DACL that is present but null would give everyone full access, so the pointer is checked
    // as well as the present flag.
    EXPECT_NE(acl.lastDaclAcl, nullptr);
    EXPECT_TRUE(acl.live.empty());
}

// Whichever step of building the security fails, the poll goes on without a client key and still
// answers the request through the viewer.
TEST_F(Handshake, FailedSecurityStepPrintsItsMessageAndFallsBackToTheViewer) {
    const struct {
        const char* failing;
        const char* message;
    } steps[] = {
        {"GetSecurityInfo", "GetSecurityInfo Error 1332\n"},
        {"SetEntriesInAcl", "SetEntriesInAcl Error 1332\n"},
        {"LocalAlloc", "LocalAlloc Error 1332\n"},
        {"InitializeSecurityDescriptor", "InitializeSecurityDescriptor Error 1332\n"},
        {"SetSecurityDescriptorDacl", "SetSecurityDescriptorDacl Error 1332\n"},
    };
    for (const auto& step : steps) {
        FakePlatform f;
        TestMonitor m(f);
        f.registry.AddKey(kCamera);
        f.registry.SetDwordValue(kCamera, camera::kSnapShotStatus, 3);
        m.SetDriverDesc("TestCam");
        f.accessControl.failing = step.failing;
        f.system.lastError = 1332;
        for (int call = 1; call <= 2; ++call) {  // repeated on every call
            m.PollSnapshotStatus();
            // The poll has just answered with 2, so the request is set again to make the second
            // call do the same work.
            f.registry.SetDwordValue(kCamera, camera::kSnapShotStatus, 3);
        }
        // Two polls print two messages: this failure is reported each time, unlike the refusals
        // that are logged once.
        EXPECT_EQ(f.system.printed, std::string(step.message) + step.message) << step.failing;
        EXPECT_FALSE(Contains(f.log, "RegCreateKeyExA client")) << step.failing;
        EXPECT_FALSE(f.registry.HasKey(kClient)) << step.failing;
        // What was allocated before the failing step must be released too, however far the
        // sequence got.
        EXPECT_TRUE(f.accessControl.live.empty()) << step.failing;
        EXPECT_TRUE(Contains(f.log, "close SOFTWARE")) << step.failing;
        EXPECT_EQ(Filter(f.log, {"SetEvent"}), (CallLog{"SetEvent refresh", "SetEvent refresh"}))
            << step.failing;
        EXPECT_EQ(f.registry.OpenHandles(), 0) << step.failing;
    }
}

// Unlike a failure in the later security steps, this one returns before the camera key is opened,
// so nobody is signalled and the status is left alone.
TEST_F(Handshake, SoftwareKeyThatCannotBeOpenedEndsTheCallAtOnce) {
    monitor.SetDriverDesc("TestCam");
    SetStatus(3);
    fake.registry.failOpenKeyCode = 5;
    fake.system.lastError = 5;
    monitor.PollSnapshotStatus();
    EXPECT_EQ(fake.system.printed, "RegOpenKey Error 5\n");
    EXPECT_FALSE(Contains(fake.log, "open camera"));
    EXPECT_EQ(fake.registry.Dword(kCamera, camera::kSnapShotStatus), 3u) << "pending 3 waits";

    // The 3 was never consumed, so the next poll answers it without a new request.
    fake.registry.failOpenKeyCode = 0;
    monitor.PollSnapshotStatus();
    EXPECT_EQ(fake.registry.Dword(kCamera, camera::kSnapShotStatus), 2u);
}

TEST_F(Handshake, ClientKeyItCannotOpenTakesTheCreationPathEveryTime) {
    monitor.SetDriverDesc("TestCam");
    fake.registry.AddKey(kClient);
    fake.registry.SetDwordValue(kClient, camera::kSnapshotCustomClient, 1);
    // Query alone is less than the handshake asks for, so the open fails although the key exists.
    // The custom value of 1 therefore goes unread and the snapshot goes to the viewer.
    fake.registry.Grant(kClient, camera::kKeyQueryValue);
    SetStatus(3);
    monitor.PollSnapshotStatus();
    monitor.PollSnapshotStatus();
    // Creation is tried in both polls, because the client key is prepared before the status is
    // known. The signal comes once, since the second poll already finds 2.
    EXPECT_EQ(Filter(fake.log, {"RegCreateKeyExA"}).size(), 2u);
    EXPECT_EQ(Filter(Actions(), {"SetEvent"}), (CallLog{"SetEvent refresh"}));
    EXPECT_EQ(fake.messages.Count("refused to create or open the client key"), 1)
        << "a refusal is logged once, not at every poll";
}

// What a standard user holds once the installer has granted its rights: the
// handshake works with them alone.
TEST_F(Handshake, AsksForTheRightsEachUseNeedsAndNoMore) {
    monitor.SetDriverDesc("TestCam");
    fake.registry.Grant(kCamera, camera::kCameraHandshakeAccess);
    fake.registry.Grant(camera::kClientKeyParent, camera::kKeyCreateSubKey);
    fake.registry.AddKey(camera::kClientKeyParent);
    SetStatus(3);
    monitor.PollSnapshotStatus();
    EXPECT_EQ(fake.registry.AskedFor(kCamera), camera::kCameraHandshakeAccess);
    EXPECT_EQ(fake.registry.AskedFor(kClient), camera::kClientKeyAccess);
    EXPECT_EQ(Actions(), (CallLog{"SetEvent refresh", "set camera.SnapShotStatus=2"}));
    EXPECT_TRUE(fake.messages.lines.empty());

    // The first pass created the key without a custom value and refreshed the viewer. With the
    // value at 1, the second pass must write to the client using only the granted rights.
    fake.registry.SetDwordValue(kClient, camera::kSnapshotCustomClient, 1);
    fake.registry.Grant(kClient, camera::kClientKeyAccess);
    SetStatus(3);
    monitor.PollSnapshotStatus();
    EXPECT_EQ(fake.registry.Dword(kClient, camera::kSnapshotStatus), 1u);
    EXPECT_EQ(fake.registry.Dword(kCamera, camera::kSnapShotStatus), 2u);

    // Checking for a reconnect only reads, so it must ask for less than the handshake does on the
    // same key.
    monitor.CheckDeviceReconnect();
    EXPECT_EQ(fake.registry.AskedFor(kCamera), camera::kCameraReadAccess);
}

// The value could be read with this right, but 2 couldn't be written back. Signalling anyway would
// leave the 3 pending and repeat the signal at every poll.
TEST_F(Handshake, RefusedCameraKeyAnswersNothingAndIsLoggedOnceUntilItIsGranted) {
    fake.registry.Grant(kCamera, camera::kKeyQueryValue);
    SetStatus(3);
    for (int poll = 0; poll < 3; ++poll) {
        monitor.PollSnapshotStatus();
    }
    EXPECT_EQ(Actions(), CallLog{});
    EXPECT_EQ(fake.registry.Dword(kCamera, camera::kSnapShotStatus), 3u);
    ASSERT_EQ(fake.messages.lines.size(), 1u);
    EXPECT_NE(fake.messages.lines[0].find("error 5, access denied"), std::string::npos);
    EXPECT_NE(fake.messages.lines[0].find("an administrator repairs"), std::string::npos);

    // The pending 3 is answered by the first poll after the grant, and the recovery adds one
    // message of its own.
    fake.registry.Grant(kCamera, camera::kCameraHandshakeAccess);
    monitor.PollSnapshotStatus();
    EXPECT_EQ(Actions(), (CallLog{"SetEvent refresh", "set camera.SnapShotStatus=2"}));
    ASSERT_EQ(fake.messages.lines.size(), 2u);
    EXPECT_NE(fake.messages.lines[1].find("can be read and answered again"), std::string::npos);
}

// A backslash separates key names in a registry path, so this description would name a nested key
// elsewhere instead of one child under the client parent. The description is refused and the
// viewer gets the snapshot.
TEST_F(Handshake, DriverDescWithABackslashMakesNoClientKey) {
    monitor.SetDriverDesc("..\\Microsoft\\Windows");
    SetStatus(3);
    monitor.PollSnapshotStatus();
    monitor.PollSnapshotStatus();
    EXPECT_EQ(Filter(fake.log, {"RegCreateKey", "open SOFTWARE", "RegOpenKeyA"}), CallLog{});
    EXPECT_EQ(Filter(Actions(), {"SetEvent"}), (CallLog{"SetEvent refresh"}));
    EXPECT_EQ(fake.messages.Count("contains a backslash"), 1);
}

TEST_F(Handshake, OnlyTheSessionAtTheConsoleAnswers) {
    monitor.SetDriverDesc("TestCam");
    fake.system.activeSession = false;
    SetStatus(3);
    monitor.PollSnapshotStatus();
    // Both statuses that normally cause an action are tried, 3 and then 0, and the two polls
    // together log a single message.
    SetStatus(0);
    monitor.PollSnapshotStatus();
    EXPECT_EQ(Filter(fake.log, {"SetEvent", "set ", "RegCreateKey", "RegOpenKeyA"}), CallLog{})
        << "a passive viewer writes no key, signals nothing and creates no client key";
    EXPECT_EQ(fake.messages.Count("not the one at the console"), 1);

    fake.system.activeSession = true;
    SetStatus(3);
    monitor.PollSnapshotStatus();
    EXPECT_EQ(Filter(Actions(), {"SetEvent", "set camera"}),
              (CallLog{"SetEvent refresh", "set camera.SnapShotStatus=2"}));
    EXPECT_EQ(fake.messages.Count("at the console again"), 1);
}

// A refused creation prints nothing, in contrast to a failed security step, but ends in the same
// fallback.
TEST_F(Handshake, FailedCreationIsSilentAndTheViewerGetsTheSnapshot) {
    monitor.SetDriverDesc("TestCam");
    fake.registry.failCreate = true;
    SetStatus(3);
    monitor.PollSnapshotStatus();
    EXPECT_EQ(fake.system.printed, "");
    EXPECT_EQ(Actions(), (CallLog{"SetEvent refresh", "set camera.SnapShotStatus=2"}));
}

TEST_F(Handshake, OtherPlatformsCreateOrOpenTheClientKeyWithDefaultSecurity) {
    fake.system.version = {4, 10, 1};
    monitor.SetDriverDesc("TestCam");
    // With 2 there is nothing to answer, which shows that the client key is prepared whatever the
    // status is.
    SetStatus(2);
    monitor.PollSnapshotStatus();
    monitor.PollSnapshotStatus();
    // RegCreateKeyA opens a key that already exists, so this path needs no separate open and the
    // second poll makes the same call as the first.
    EXPECT_EQ(Filter(fake.log, {"RegCreateKey", "RegOpenKeyA", "GetSecurityInfo", "open client"}),
              (CallLog{"RegCreateKeyA client", "RegCreateKeyA client"}));
    EXPECT_TRUE(fake.registry.HasKey(kClient));
}

// Uses its own platform because the fixture's constructor has already added the camera key.
TEST_F(Handshake, MissingCameraKeyStillCreatesAndClosesTheClientKey) {
    FakePlatform f;
    TestMonitor m(f);
    m.SetDriverDesc("TestCam");
    m.PollSnapshotStatus();
    EXPECT_TRUE(f.registry.HasKey(kClient));
    EXPECT_EQ(Filter(f.log, {"SetEvent", "set ", "query"}), CallLog{});
    EXPECT_EQ(f.registry.OpenHandles(), 0);
}

TEST_F(Handshake, ClientKeyNameMustFitItsBuffer) {
    // The prefix has 18 characters: 241 more fill the 260-byte buffer.
    const std::string fits(241, 'd');
    // 18 + 242 = 260 characters leave no byte for the terminating zero, whereas 18 + 241 = 259
    // leave exactly one.
    const std::string tooLong(242, 'd');
    for (const std::string& desc : {fits, tooLong}) {
        FakePlatform f;
        TestMonitor m(f);
        f.registry.AddKey(kCamera);
        f.registry.SetDwordValue(kCamera, camera::kSnapShotStatus, 3);
        m.SetDriverDesc(desc);
        m.PollSnapshotStatus();
        const bool used = desc.size() == fits.size();
        EXPECT_EQ(Contains(f.log, "open client"), used) << desc.size();
        EXPECT_EQ(f.registry.HasKey(std::string(camera::kClientKeyPrefix) + desc), used);
        // Both lengths refresh the viewer: the name that fits leads to a client key without a
        // custom value, and the one that is too long leads to no client key at all.
        EXPECT_EQ(Filter(f.log, {"SetEvent"}), CallLog{"SetEvent refresh"}) << desc.size();
    }
}

// An empty description is not the same as none: it still makes a client key, named by the prefix
// alone.
TEST_F(Handshake, EmptyDescriptionUsesTheBarePrefix) {
    monitor.SetDriverDesc("");
    SetStatus(2);
    monitor.PollSnapshotStatus();
    EXPECT_TRUE(fake.registry.HasKey(camera::kClientKeyPrefix));
}

// No description was ever set here, so there is no name to build and the client steps are skipped,
// while the camera request is still answered.
TEST_F(Handshake, WithoutDescriptionNoClientKeyIsTouched) {
    SetStatus(3);
    monitor.PollSnapshotStatus();
    EXPECT_EQ(Filter(fake.log, {"open client", "RegCreate", "RegOpenKeyA"}), CallLog{});
    EXPECT_EQ(Actions(), (CallLog{"SetEvent refresh", "set camera.SnapShotStatus=2"}));
}
