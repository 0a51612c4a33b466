// kelvaro-grant: gives standard users the rights that Kelvaro's viewer needs
// on the camera driver's keys, and takes them back. The installer runs it
// as the system on install, repair and upgrade, with --revoke on uninstall,
// and with --undo when an install fails after it; an administrator may run
// it by hand to repair the grants.
//
// Each grant is on one key alone, for BUILTIN\Users by SID, passed on to no
// subkey; nothing is granted on SOFTWARE itself:
// - the camera key: query, set and notify, for the snapshot handshake;
// - HKLM\SOFTWARE\Quelbrin: create subkeys, for the client key that any
//   user's viewer makes when the driver's DriverDesc appears; with the
//   entries that leave a user no more than the client key needs on a key it
//   makes there (ClientKeyLimits.h).
// Key paths the driver hasn't made yet are made here, for the driver to fill.
// No key is acted on that a user could have placed: a registry link, or a
// key that a user owns, is refused and logged, and the install goes on
// without that grant.
//
// What it does and refuses goes to %ProgramData%\Kelvaro\kelvaro-grant.log
// (Windows Installer records only an EXE action's exit code), and to the
// console it was started from, if any.
#include <windows.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <vector>

#include "ClientKeyLimits.h"
#include "GrantRecord.h"
#include "KeyAccess.h"
#include "monitor/CameraDriverInterface.h"
#include "program/CommandLineArguments.h"
#include "program/CommandLineConventions.h"
#include "program/Console.h"
#include "program/LogFile.h"
#include "program/ToolCommandLine.h"

namespace {

const char kUsage[] =
    "usage: kelvaro-grant [--revoke | --undo | --show]\n"
    "\n"
    "Gives standard users (BUILTIN\\Users) the rights Kelvaro needs on the\n"
    "camera driver's keys, run as an administrator:\n"
    "  HKLM\\SOFTWARE\\Quelbrin\\ORBEX\\VXRA862  query, set and notify values\n"
    "  HKLM\\SOFTWARE\\Quelbrin                 create subkeys (the client key)\n"
    "and limits what a user gets on a key it makes under HKLM\\SOFTWARE\\Quelbrin.\n"
    "A registry link, or a key a user owns, is refused and left alone.\n"
    "--revoke takes back what it gave and removes the key paths it made that\n"
    "the driver never filled; --undo takes back what its last grant did (the\n"
    "installer's rollback); --show prints both keys' owners and access lists.\n"
    "It logs to %ProgramData%\\Kelvaro\\kelvaro-grant.log. From a command prompt,\n"
    "'start /wait kelvaro-grant' waits for it and sets its exit code.\n"
    "--help (-h) shows this usage; --version (-V) the version.\n";

struct Grant {
    const char* path;
    DWORD rights;
    const char* what;
};

const Grant kGrants[] = {
    {camera::kCameraKey, camera::kCameraHandshakeAccess, "query, set and notify"},
    {camera::kClientKeyParent, camera::kKeyCreateSubKey, "create subkeys"},
};

std::string Hex(DWORD value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(value));
    return text;
}

DWORD RightsOf(const std::string& path) {
    for (const Grant& grant : kGrants) {
        if (path == grant.path) {
            return grant.rights;
        }
    }
    return 0;
}

// The driver's own key under the vendor key ("ORBEX"), which is no client's.
std::string DriverKeyName() {
    const std::string camera = camera::kCameraKey;
    const size_t start = std::string(camera::kClientKeyParent).size() + 1;
    return camera.substr(start, camera.find('\\', start) - start);
}

class Granter {
public:
    explicit Granter(MessageLog& log) : m_log(log) {}

    int GrantAll() {
        GrantJournal journal = GrantJournal::Begin();
        GrantRecord record = GrantRecord::Read();
        for (const Grant& grant : kGrants) {
            Refusable([&] { GrantOne(grant, record, journal); });
        }
        Refusable([&] { LimitUsersOwnKeys(record, journal); });
        RepairClientKeys();
        record.Write();
        return kExitOk;
    }

    int RevokeAll() {
        const GrantRecord record = GrantRecord::Read();
        for (const GrantRecord::Granted& granted : record.granted) {
            Continuing([&] { TakeBack(granted); });
        }
        for (const std::string& path : record.guarded) {
            Continuing([&] {
                RemoveEntry(path, kCreatorOwnerLimit);
                RemoveEntry(path, kOwnerRightsLimit);
                m_log.Line("took the limits of users' own keys off HKLM\\" + path);
            });
        }
        for (auto made = record.created.rbegin(); made != record.created.rend(); ++made) {
            Continuing([&] { RemoveIfUnfilled(*made); });
        }
        GrantRecord::Erase();
        return m_failures == 0 ? kExitOk : kExitFailed;
    }

    // Undoes the journal's steps, last first, and puts the record back as it
    // was before that run.
    int UndoLastGrant() {
        const std::vector<std::string> lines = GrantJournal::Read();
        if (lines.empty()) {
            m_log.Line("no grant to undo");
            return kExitOk;
        }
        for (auto line = lines.rbegin(); line != lines.rend() && *line != "run"; ++line) {
            Continuing([&] { UndoStep(*line); });
        }
        bool existed = true;
        const GrantRecord before = GrantJournal::RecordBefore(lines, existed);
        if (existed) {
            before.Write();
            GrantJournal::Erase();
        } else {
            GrantRecord::Erase();
        }
        m_log.Line("undid the last grant");
        return m_failures == 0 ? kExitOk : kExitFailed;
    }

private:
    void GrantOne(const Grant& grant, GrantRecord& record, GrantJournal& journal) {
        for (const std::string& made : MakeTrustedKeyPath(grant.path)) {
            record.NoteCreated(made);
            journal.Step("made " + made);
            m_log.Line("made HKLM\\" + made);
        }
        const std::optional<DWORD> held = UsersOwnRights(grant.path);
        if (!held || (*held & grant.rights) == grant.rights) {
            m_log.Line(std::string("Users already hold ") + grant.what + " on HKLM\\" + grant.path);
            return;
        }
        SetUsersOwnRights(grant.path, *held | grant.rights);
        record.NoteGranted(grant.path, *held);
        journal.Step("granted " + Hex(*held) + " " + grant.path);
        m_log.Line(std::string("granted Users ") + grant.what + " on HKLM\\" + grant.path);
    }

    void LimitUsersOwnKeys(GrantRecord& record, GrantJournal& journal) {
        const std::string vendor = camera::kClientKeyParent;
        if (HoldsEntry(vendor, kCreatorOwnerLimit) && HoldsEntry(vendor, kOwnerRightsLimit)) {
            return;
        }
        // Noted first: an undo takes out only entries exactly like these.
        journal.Step("guarded " + vendor);
        if (!HoldsEntry(vendor, kCreatorOwnerLimit)) {
            AddEntry(vendor, kCreatorOwnerLimit);
        }
        if (!HoldsEntry(vendor, kOwnerRightsLimit)) {
            AddEntry(vendor, kOwnerRightsLimit);
        }
        record.NoteGuarded(vendor);
        m_log.Line("limited what users get on the keys they make under HKLM\\" + vendor +
                   ": no links, no list or owner changes");
    }

    // Client keys that users made: each takes Administrators as owner and
    // the client key's list, so that its maker can't lock others out.
    void RepairClientKeys() {
        const std::string vendor = camera::kClientKeyParent;
        std::vector<std::string> names;
        Refusable([&] { names = TrustedKeyExists(vendor) ? SubkeyNames(vendor) : names; });
        for (const std::string& name : names) {
            if (name == DriverKeyName()) {
                continue;
            }
            const std::string path = vendor + "\\" + name;
            Refusable([&] {
                if (!ClientKeyIsTrusted(path)) {
                    RepairClientKey(path);
                    m_log.Line("repaired HKLM\\" + path +
                               ", which a user owned: Administrators own it now, and users may "
                               "read and write its values");
                }
            });
        }
    }

    void TakeBack(const GrantRecord::Granted& granted) {
        const DWORD rights = RightsOf(granted.path);
        if (rights == 0 || !TrustedKeyExists(granted.path)) {
            return;
        }
        const std::optional<DWORD> held = UsersOwnRights(granted.path);
        if (!held) {
            return;  // no list: nothing of ours to take out of it
        }
        const DWORD added = rights & ~granted.before;
        SetUsersOwnRights(granted.path, *held & ~added);
        m_log.Line("took back what Users were granted on HKLM\\" + granted.path +
                   (granted.before != 0 ? " (the rights they held before stay)" : ""));
    }

    void RemoveIfUnfilled(const std::string& path) {
        if (KeyIsEmpty(path)) {
            DeleteKey(path);
            m_log.Line("removed HKLM\\" + path + ", which the driver never filled");
        }
    }

    void UndoStep(const std::string& line) {
        if (line.compare(0, 8, "granted ") == 0 && line.size() > 19) {
            const std::string path = line.substr(19);
            SetUsersOwnRights(path, std::strtoul(line.substr(8, 10).c_str(), nullptr, 16));
            m_log.Line("undid the grant on HKLM\\" + path);
        } else if (line.compare(0, 5, "made ") == 0) {
            RemoveIfUnfilled(line.substr(5));
        } else if (line.compare(0, 8, "guarded ") == 0) {
            RemoveEntry(line.substr(8), kCreatorOwnerLimit);
            RemoveEntry(line.substr(8), kOwnerRightsLimit);
            m_log.Line("took the limits of users' own keys off HKLM\\" + line.substr(8));
        }
    }

    // A refused key costs its own step; any other failure ends the run.
    template <typename Step>
    void Refusable(Step step) {
        try {
            step();
        } catch (const KeyAccessError& e) {
            if (!e.refused) {
                throw;
            }
            m_log.Line("refused: " + e.message);
        }
    }

    // Taking back goes on past each failure, every one logged.
    template <typename Step>
    void Continuing(Step step) {
        try {
            step();
        } catch (const KeyAccessError& e) {
            m_log.Line((e.refused ? "refused: " : "failed: ") + e.message);
            ++m_failures;
        }
    }

    MessageLog& m_log;
    int m_failures = 0;
};

int ShowAll() {
    for (const Grant& grant : kGrants) {
        std::printf("HKLM\\%s\n", grant.path);
        try {
            if (!TrustedKeyExists(grant.path)) {
                std::puts("  no such key");
                continue;
            }
            for (const std::string& line : DescribeAccess(grant.path)) {
                std::printf("  %s\n", line.c_str());
            }
        } catch (const KeyAccessError& e) {
            std::printf("  %s\n", e.message.c_str());
        }
    }
    return kExitOk;
}

int Main(int argc, char** argv) {
    ToolCommandLine line("kelvaro-grant", kUsage);
    bool revoke = false;
    bool undo = false;
    bool show = false;
    CLI::Option* revoking = line.Tool().add_flag("--revoke", revoke);
    CLI::Option* undoing = line.Tool().add_flag("--undo", undo)->excludes(revoking);
    line.Tool().add_flag("--show", show)->excludes(revoking)->excludes(undoing);
    if (const std::optional<int> answered = line.Parse(argc, argv)) {
        return *answered;
    }
    if (show) {
        return ShowAll();
    }
    LogFile log("kelvaro-grant", MachineLogFilePath("kelvaro-grant.log"));
    Granter granter(log);
    try {
        return revoke ? granter.RevokeAll() : undo ? granter.UndoLastGrant() : granter.GrantAll();
    } catch (const KeyAccessError& e) {
        log.Line(e.message);
        if (e.message.find("(error 5)") != std::string::npos) {
            log.Line("run it as an administrator (elevated)");
        }
        return kExitFailed;
    }
}

}  // namespace

int main(int argc, char** argv) {
    ConnectToConsole();
    Utf8Arguments arguments(argc, argv);
    return Main(arguments.Count(), arguments.Argv());
}
