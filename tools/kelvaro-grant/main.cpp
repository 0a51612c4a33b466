// kelvaro-grant: gives standard users the rights that Kelvaro's viewer needs
// on the camera driver's keys, and takes them back. The installer runs it
// elevated on install, repair and upgrade, and with --revoke on uninstall;
// an administrator may run it by hand to repair the grants.
//
// Each grant is on one key alone, for BUILTIN\Users by SID, passed on to no
// subkey; nothing is granted on SOFTWARE itself:
// - the camera key: query, set and notify, for the snapshot handshake;
// - HKLM\SOFTWARE\Quelbrin: create subkeys, for the client key that any
//   user's viewer makes when the driver's DriverDesc appears.
// Key paths the driver hasn't made yet are made here, for the driver to fill.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "GrantRecord.h"
#include "KeyAccess.h"
#include "monitor/CameraDriverInterface.h"
#include "program/CommandLineArguments.h"
#include "program/CommandLineConventions.h"
#include "program/ToolCommandLine.h"

namespace {

const char kUsage[] =
    "usage: kelvaro-grant [--revoke | --show]\n"
    "\n"
    "Gives standard users (BUILTIN\\Users) the rights Kelvaro needs on the\n"
    "camera driver's keys, run as an administrator:\n"
    "  HKLM\\SOFTWARE\\Quelbrin\\ORBEX\\VXRA862  query, set and notify values\n"
    "  HKLM\\SOFTWARE\\Quelbrin                 create subkeys (the client key)\n"
    "--revoke takes back what it gave and removes the key paths it made that\n"
    "the driver never filled; --show prints both keys' access lists.\n"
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

int GrantAll() {
    GrantRecord record = GrantRecord::Read();
    for (const Grant& grant : kGrants) {
        for (const std::string& made : MakeKeyPath(grant.path)) {
            GrantRecord::Note(record.created, made);
            std::printf("kelvaro-grant: made HKLM\\%s\n", made.c_str());
        }
        if (UsersHold(grant.path, grant.rights)) {
            std::printf("kelvaro-grant: Users already hold %s on HKLM\\%s\n", grant.what,
                        grant.path);
            continue;
        }
        GrantUsers(grant.path, grant.rights);
        GrantRecord::Note(record.granted, grant.path);
        std::printf("kelvaro-grant: granted Users %s on HKLM\\%s\n", grant.what, grant.path);
    }
    record.Write();
    return kExitOk;
}

DWORD RightsOf(const std::string& path) {
    for (const Grant& grant : kGrants) {
        if (path == grant.path) {
            return grant.rights;
        }
    }
    return 0;
}

int RevokeAll() {
    const GrantRecord record = GrantRecord::Read();
    for (const std::string& path : record.granted) {
        if (RightsOf(path) != 0 && KeyExists(path)) {
            RevokeFromUsers(path, RightsOf(path));
            std::printf("kelvaro-grant: took back what Users were granted on HKLM\\%s\n",
                        path.c_str());
        }
    }
    for (auto made = record.created.rbegin(); made != record.created.rend(); ++made) {
        if (KeyIsEmpty(*made)) {
            DeleteKey(*made);
            std::printf("kelvaro-grant: removed HKLM\\%s, which the driver never filled\n",
                        made->c_str());
        }
    }
    GrantRecord::Erase();
    return kExitOk;
}

int ShowAll() {
    for (const Grant& grant : kGrants) {
        std::printf("HKLM\\%s\n", grant.path);
        if (!KeyExists(grant.path)) {
            std::puts("  no such key");
            continue;
        }
        for (const std::string& line : DescribeAccess(grant.path)) {
            std::printf("  %s\n", line.c_str());
        }
    }
    return kExitOk;
}

int Main(int argc, char** argv) {
    ToolCommandLine line("kelvaro-grant", kUsage);
    bool revoke = false;
    bool show = false;
    CLI::Option* revoking = line.Tool().add_flag("--revoke", revoke);
    line.Tool().add_flag("--show", show)->excludes(revoking);
    if (const std::optional<int> answered = line.Parse(argc, argv)) {
        return *answered;
    }
    try {
        if (show) {
            return ShowAll();
        }
        return revoke ? RevokeAll() : GrantAll();
    } catch (const KeyAccessError& e) {
        std::fprintf(stderr, "kelvaro-grant: %s\n", e.message.c_str());
        if (e.message.find("(error 5)") != std::string::npos) {
            std::fputs("kelvaro-grant: run it as an administrator (elevated)\n", stderr);
        }
        return kExitFailed;
    }
}

}  // namespace

int main(int argc, char** argv) {
    Utf8Arguments arguments(argc, argv);
    return Main(arguments.Count(), arguments.Argv());
}
