// kelvaro-grant: gives standard users the rights that Kelvaro's viewer needs
// on the camera driver's keys, and takes them back. The installer runs it
// as the system on install, repair and upgrade, with --revoke on uninstall,
// and with --undo when an install fails after it; an administrator may run
// it by hand to repair the grants. The install passes an id of its own
// (--transaction) to the grant, to its rollback (--undo) and to its commit
// (--commit), so that a rollback undoes that install's run alone.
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
// without that grant; a key a user made under the vendor key that can't be
// repaired is logged and skipped.
//
// What it does and refuses goes to %ProgramData%\Kelvaro\kelvaro-grant.log
// (Windows Installer records only an EXE action's exit code), and to the
// console it was started from, if any.
#include <windows.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "ClientKeyLimits.h"
#include "Granter.h"
#include "KelvaroKeys.h"
#include "KeyAccess.h"
#include "program/CommandLineArguments.h"
#include "program/CommandLineConventions.h"
#include "program/Console.h"
#include "program/LogFile.h"
#include "program/ToolCommandLine.h"

namespace {

const char kUsage[] =
    "usage: kelvaro-grant [--revoke | --undo | --commit | --show] [--transaction ID]\n"
    "\n"
    "Gives standard users (BUILTIN\\Users) the rights Kelvaro needs on the\n"
    "camera driver's keys, run as an administrator:\n"
    "  HKLM\\SOFTWARE\\Quelbrin\\ORBEX\\VXRA862  query, set and notify values\n"
    "  HKLM\\SOFTWARE\\Quelbrin                 create subkeys (the client key)\n"
    "and limits what a user gets on a key it makes under HKLM\\SOFTWARE\\Quelbrin.\n"
    "A registry link, or a key a user owns, is refused and left alone.\n"
    "--revoke takes back what it gave and removes the key paths it made that\n"
    "the driver never filled; --show prints both keys' owners and access lists.\n"
    "The installer passes --transaction ID to the grant, and to --undo (its\n"
    "rollback, which takes back what that grant did) and --commit (which\n"
    "keeps it); an --undo of another ID changes nothing.\n"
    "It logs to %ProgramData%\\Kelvaro\\kelvaro-grant.log. From a command prompt,\n"
    "'start /wait kelvaro-grant' waits for it and sets its exit code.\n"
    "--help (-h) shows this usage; --version (-V) the version.\n";

int ShowAll() {
    for (const grants::Grant& grant : grants::kGrants) {
        std::printf("%s\n", KeyName(grant.path).c_str());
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
    bool commit = false;
    bool show = false;
    std::string transaction;
    CLI::App& tool = line.Tool();
    CLI::Option* revoking = tool.add_flag("--revoke", revoke);
    CLI::Option* undoing = tool.add_flag("--undo", undo)->excludes(revoking);
    CLI::Option* committing =
        tool.add_flag("--commit", commit)->excludes(revoking)->excludes(undoing);
    CLI::Option* showing =
        tool.add_flag("--show", show)->excludes(revoking)->excludes(undoing)->excludes(committing);
    tool.add_option("--transaction", transaction)->excludes(revoking)->excludes(showing);
    if (const std::optional<int> answered = line.Parse(argc, argv)) {
        return *answered;
    }
    if (show) {
        return ShowAll();
    }
    LogFile log("kelvaro-grant", MachineLogFilePath("kelvaro-grant.log"));
    Win32ClientKeys clientKeys;
    Granter granter(log, clientKeys);
    try {
        return revoke   ? granter.RevokeAll()
               : undo   ? granter.UndoLastGrant(transaction)
               : commit ? granter.Commit(transaction)
                        : granter.GrantAll(transaction);
    } catch (const KeyAccessError& e) {
        log.Line(Granter::WithAdvice(e.message, e.error));
        return kExitFailed;
    }
}

}  // namespace

int main(int argc, char** argv) {
    ConnectToConsole();
    Utf8Arguments arguments(argc, argv);
    return Main(arguments.Count(), arguments.Argv());
}
