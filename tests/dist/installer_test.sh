#!/usr/bin/env bash
# Installs the x64 package silently into a fresh Wine prefix, checks what it
# put in place and that Kelvaro runs and answers a snapshot; upgrades it with
# a newer package of the same product and checks that one entry remains;
# then uninstalls it and checks that it ended the programs and left nothing.
# Around each step it reads back the access lists of the driver's keys: the
# grants standard users need, exactly, and only while Kelvaro is installed.
# Last, the x86 package must refuse 64-bit Windows and leave nothing.
#   installer_test.sh PACKAGE.msi NEWER.msi NEWER_VERSION SAMPLE.raw X86.msi KEY_SECURITY.exe
#   (under scripts/wine-bench run, with KELVARO_WINEPREFIX set to a prefix of
#   its own: key access lists last only while its server runs)
set -u
msi=$1 newer=$2 newer_version=$3 sample=$4 x86=$5 key_security=$6
version=$(basename "$msi" | sed 's/^kelvaro-\(.*\)-x64\.msi$/\1/')
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/wine-env"
wine64=$KELVARO_WINE64
dir="$WINEPREFIX/drive_c/Program Files/Kelvaro"
run_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

source "$root/tests/dist/checks.sh"
w() { timeout -k 5 300 "$wine64" "$@"; }
# Z: is the root of the Unix tree. (Debian's winepath would start the 32-bit
# loader, through qemu where the kernel refuses 32-bit programs: minutes.)
windows_path() { printf 'Z:%s' "$(realpath "$1" | tr / '\\')"; }
camsim() { w "$dir/camsim.exe" "$@" >/dev/null 2>&1; }
running() { [ -n "$(prefix_pids "Kelvaro\\\\$1")" ]; }
run_value() { w reg query "$run_key" /v "$1" >/dev/null 2>&1; }
entries() { w reg query "$uninstall_key" /s 2>/dev/null | tr -d '\r' | grep -c "DisplayName.*REG_SZ.*Kelvaro$"; }
listed() { [ "$(entries)" -ge 1 ]; }
one_entry_of() {
  [ "$(entries)" -eq 1 ] &&
    w reg query "$uninstall_key" /s 2>/dev/null | tr -d '\r' | grep -q "DisplayVersion.*REG_SZ.*$1$"
}
viewer_pid() { prefix_pids 'Kelvaro\\kelvaro.exe' | head -n 1; }
files() { (cd "$dir" 2>/dev/null && ls | sort | tr '\n' ' '); }
not_running() { ! running "$1"; }
# A process that ended may linger as a zombie, which kill -0 still finds.
not_running_pid() { [ -n "$1" ] && ! prefix_pids 'Kelvaro\\kelvaro.exe' | grep -qx "$1"; }
no_run_value() { ! run_value "$1"; }
not_listed() { ! listed; }

camera_key='SOFTWARE\Quelbrin\ORBEX\VXRA862'
parent_key='SOFTWARE\Quelbrin'
# Windows' owner and list for keys under SOFTWARE, which Wine's keys lack.
# (Wine gives a key whose list is set alone a new owner, the token's group.)
default_list='O:BAD:(A;CI;KA;;;SY)(A;CI;KA;;;BA)(A;CI;KR;;;BU)'
grant_log="$WINEPREFIX/drive_c/ProgramData/Kelvaro/kelvaro-grant.log"
logged() { grep -qF "$1" "$grant_log" 2>/dev/null; }
# A key any user could have made: another key of HKLM that a link leads to.
victim_key='SOFTWARE\Victim'
victim_stays() {
  [ "$(key_text get "$victim_key")" = "D:(A;CI;KA;;;SY)(A;CI;KA;;;BA)(A;CI;KR;;;BU)" ] &&
    w reg query "HKLM\\$victim_key" /v Keep 2>/dev/null | tr -d '\r' | grep -q 'REG_SZ.*yes'
}
keys() { w "$key_security" "$@"; }
# What key_security prints, without Wine's carriage returns.
key_text() { keys "$@" | tr -d '\r'; }
# The installed grant program's view of both keys' lists.
shown() { w "$dir/kelvaro-grant.exe" --show 2>/dev/null | tr -d '\r'; }
# Users' own entries (not inherited, not passed on), one "KEY MASK" a line.
users_entries() {
  shown | awk '/^HKLM/ { key = $1 } $1 == "allow" && $2 == "S-1-5-32-545" && NF == 3 { print key, $3 }'
}
granted_exactly() {
  [ "$(users_entries)" = "HKLM\\$camera_key 0x00000013
HKLM\\$parent_key 0x00000004" ]
}
no_grants() { [ -z "$(users_entries)" ]; }
driver_values_stay() {
  w reg query "HKLM\\$camera_key" /v DriverDesc 2>/dev/null | tr -d '\r' | grep -q 'REG_SZ.*InstallerCam'
}

# The driver was installed first: its keys, with Windows' lists.
w reg add "HKLM\\$camera_key" /v DriverDesc /t REG_SZ /d InstallerCam /f >/dev/null 2>&1
w reg add "HKLM\\$camera_key" /v SnapShotStatus /t REG_DWORD /d 2 /f >/dev/null 2>&1
keys set "$parent_key" "$default_list"
keys set "$camera_key" "$default_list"
software_list=$(keys get SOFTWARE)
w reg add "HKLM\\$victim_key" /v Keep /t REG_SZ /d yes /f >/dev/null 2>&1
keys set "$victim_key" "$default_list"

# A copy of the package that fails right after the grant (a deferred action
# exiting 2): the rollback must leave every list, key and file as before.
failing=$(dirname "$msi")/failing-after-grant.msi
cp "$msi" "$failing"
msibuild "$failing" -q "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('FailAfterGrant', 3090, 'KelvaroGrantExe', '--no-such-option')"
msibuild "$failing" -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES ('FailAfterGrant', 'NOT REMOVE=\"ALL\"', 4003)"
lists_before="$(keys get "$parent_key") $(keys get "$camera_key")"
w msiexec /i "$(windows_path "$failing")" /qn ADDLOCAL=Main,Autosave
check "a package failing after the grant fails" [ $? -ne 0 ]
check "its grant ran, then its rollback" logged "undid the last grant"
check "the rollback left both keys' lists as before" \
  [ "$(keys get "$parent_key") $(keys get "$camera_key")" = "$lists_before" ]
check "and no HKLM\\SOFTWARE\\Kelvaro" bash -c "! '$KELVARO_WINE64' reg query 'HKLM\\SOFTWARE\\Kelvaro' >/dev/null 2>&1"
check "and no files" [ ! -e "$dir" ]
check "and no Add/Remove Programs entry" not_listed
rm -f "$failing"

w msiexec /i "$(windows_path "$msi")" /qn ADDLOCAL=Main,Autosave
check "msiexec /i exits 0" [ $? -eq 0 ]
check "Users hold exactly the grants: query, set, notify; create subkeys" granted_exactly
check "nothing granted on SOFTWARE" [ "$(keys get SOFTWARE)" = "$software_list" ]
journal() { w reg query 'HKLM\SOFTWARE\Kelvaro' /v LastGrantRun >/dev/null 2>&1; }
no_journal() { ! journal; }
check "the install's commit cleared its grant's journal" no_journal
keys set "$parent_key" "$default_list"
keys set "$camera_key" "$default_list"
check "grants removed by hand are gone" no_grants
w "$dir/kelvaro-grant.exe" >/dev/null 2>&1
check "kelvaro-grant restores them" granted_exactly
# A grant by hand is no install's: no undo takes it back.
w "$dir/kelvaro-grant.exe" --undo >/dev/null 2>&1
w "$dir/kelvaro-grant.exe" --undo --transaction anything >/dev/null 2>&1
check "an undo by hand after a grant by hand changes nothing" granted_exactly
# A journal forged in the record's key (where only administrators may
# write), naming keys that aren't Kelvaro's: even its own undo touches none
# of them, and its record keeps only Kelvaro's keys.
machine_run='SOFTWARE\Microsoft\Windows\CurrentVersion\Run'
w reg add "HKLM\SOFTWARE\EmptyVictim" /f >/dev/null 2>&1
run_list=$(keys get "$machine_run")
victim_list=$(keys get "$victim_key")
w reg add 'HKLM\SOFTWARE\Kelvaro' /v LastGrantRun /t REG_MULTI_SZ /f /d \
  "transaction forged\\0record granted 0x00000000 $camera_key\\0record granted 0x00000000 $parent_key\\0record guarded $parent_key\\0record granted 0x000f003f $machine_run\\0granting 0x000f003f 0x000f003f $machine_run\\0making SOFTWARE\\EmptyVictim\\0guarding $victim_key" \
  >/dev/null 2>&1
check "a forged journal is in place" journal
w "$dir/kelvaro-grant.exe" --undo --transaction forged >/dev/null 2>&1
check "its undo leaves the machine's Run key's list alone" [ "$(keys get "$machine_run")" = "$run_list" ]
key_exists() { w reg query "$1" >/dev/null 2>&1; }
check "and an empty key it names" key_exists 'HKLM\SOFTWARE\EmptyVictim'
check "and a key it would guard" [ "$(keys get "$victim_key")" = "$victim_list" ]
check "and logs what it left alone" logged "left alone: HKLM\\$machine_run"
check "Kelvaro's own grants stand" granted_exactly
w reg delete "HKLM\SOFTWARE\EmptyVictim" /f >/dev/null 2>&1
# Keys a user could have made under the vendor key: a link to another key,
# and a client key of its own, which it owns. A repair by hand refuses the
# link and takes the client key over.
keys link "$parent_key\\LinkedCam" "$victim_key"
w reg add "HKLM\\$parent_key\\UserCam" /f >/dev/null 2>&1
keys set "$parent_key\\UserCam" 'O:S-1-5-21-0-0-0-1000D:(A;;KA;;;S-1-5-21-0-0-0-1000)'
w "$dir/kelvaro-grant.exe" >/dev/null 2>&1
check "a repair leaves a linked key's target alone" victim_stays
check "and logs the refusal" logged "LinkedCam is a registry link"
check "a client key a user owned is owned by Administrators" [ "$(key_text owner "$parent_key\\UserCam")" = BA ]
check "with the client key's list" \
  [ "$(key_text get "$parent_key\\UserCam")" = "D:P(A;CI;KA;;;SY)(A;CI;KA;;;BA)(A;CI;CCDCLCSWRPRC;;;BU)" ]
# Keys of users under the vendor key, owned by a user: one named in a
# script the ANSI code page can't spell, one of the registry's longest
# names (255 characters), and one whose list shuts SYSTEM and
# Administrators out, which the grant takes over with the take-ownership
# privilege. Each is repaired and logged by its full name; the grant exits
# 0 with Kelvaro's own grants in place. (A key that can't be taken over is
# skipped: the native tests of the repair show it.)
user='S-1-5-21-0-0-0-1000'
cyrillic='Камера'
longest=$(printf 'Ж%.0s' $(seq 255))
LC_ALL=C.UTF-8 keys make "$parent_key\\$cyrillic" "O:${user}D:(A;;KA;;;$user)"
LC_ALL=C.UTF-8 keys make "$parent_key\\$longest" "O:${user}D:(A;;KA;;;$user)"
keys make "$parent_key\\LockedCam" "O:${user}D:P(D;;KA;;;SY)(D;;KA;;;BA)(A;;KA;;;$user)"
keys set "$camera_key" "$default_list"
w "$dir/kelvaro-grant.exe" >/dev/null 2>&1
check "a grant beside users' keys of any name and list exits 0" [ $? -eq 0 ]
check "with Kelvaro's own grants in place" granted_exactly
check "it repairs a key with a Cyrillic name, logged by that name" logged "repaired HKLM\\$parent_key\\$cyrillic,"
check "and one of 255 characters" logged "repaired HKLM\\$parent_key\\$longest,"
check "it takes over a key that shut administrators out" \
  logged "repaired HKLM\\$parent_key\\LockedCam, whose list shut administrators out"
check "which is Administrators' now" [ "$(key_text owner "$parent_key\\LockedCam")" = BA ]
check "the vendor key limits what users get on keys they make there" bash -c \
  "'$KELVARO_WINE64' '$dir/kelvaro-grant.exe' --show 2>/dev/null | tr -d '\r' | grep -q 'deny S-1-3-0 0x000c0020 passed on to subkeys only' &&
   '$KELVARO_WINE64' '$dir/kelvaro-grant.exe' --show 2>/dev/null | tr -d '\r' | grep -q 'allow S-1-3-4 0x0002001f passed on to subkeys only'"
# Wine's msiexec /fa reinstalls files but runs no custom action; a change
# of features is the maintenance transaction it does run them in.
keys set "$camera_key" "$default_list"
check "the installed files" [ "$(files)" = "LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt camsim.exe kelvaro-$version.cdx.json kelvaro-autosave.exe kelvaro-grant.exe kelvaro-raw.exe kelvaro-show.exe kelvaro-start.exe kelvaro-stop.exe kelvaro.exe policy sdk " ]
check "Run value Kelvaro" run_value Kelvaro
check "Run value KelvaroAutosave" run_value KelvaroAutosave
check "Run value KelvaroAutosavePolicy" run_value KelvaroAutosavePolicy
installed_version() {
  w reg query 'HKLM\Software\Kelvaro' /v Version 2>/dev/null | tr -d '\r' | grep -q "Version.*REG_SZ.*$1$"
}
check "the detection rule's value: HKLM\Software\Kelvaro Version" installed_version "$(cat "$root/VERSION")"
check "Add/Remove Programs entry" listed
# The entry's values, whichever side of DisplayName they sort on.
arp() { w reg query "$uninstall_key" /s 2>/dev/null | tr -d '\r' | grep -B30 -A30 "DisplayName.*REG_SZ.*Kelvaro$"; }
# Windows and Wine spell some names differently (Readme, ReadMe).
arp_shows() { arp | grep -qi "$1"; }
# Programs and Features takes an MSI product's icon from ARPPRODUCTICON,
# published as the product's ProductIcon.
product_icon() {
  w reg query 'HKLM\Software\Classes\Installer\Products' /s 2>/dev/null | tr -d '\r' |
    grep -B20 -A20 "ProductName.*REG_SZ.*Kelvaro$" | grep -q 'ProductIcon.*REG_SZ.'
}
check "Add/Remove shows the program's icon" product_icon
check "Add/Remove shows a comment" arp_shows 'Comments.*REG_SZ.*snapshots'
check "Add/Remove shows the README" arp_shows 'Readme.*REG_SZ.*Kelvaro.README.txt'
check "Add/Remove shows where support is" arp_shows 'Contact.*REG_SZ.*README'
check "Add/Remove shows the size" arp_shows 'Size.*REG_.*[1-9]'
# Windows puts a per-machine package's shortcuts into the common Start
# menu; Wine into the installing user's.
start_menu() {
  find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/Kelvaro/*.lnk' -printf '%f\n' 2>/dev/null |
    sort | tr '\n' '|'
}
check "the client kit's DLLs are installed" bash -c "[ -s '$dir/sdk/lib/x86/kelvaro_raw.dll' ] && [ -s '$dir/sdk/lib/x64/kelvaro_raw.dll' ]"
check "the Start menu's Kelvaro folder holds its six shortcuts" [ "$(start_menu)" = \
  "Keep every snapshot.lnk|Kelvaro README.lnk|Kelvaro settings.lnk|Kelvaro snapshots.lnk|Kelvaro.lnk|Stop keeping every snapshot.lnk|" ]
check "the viewer was started" camsim wait-viewer --timeout 30000
check "the auto-saver was started" running kelvaro-autosave.exe
camsim status 2
camsim snap "$(windows_path "$sample")"
check "the viewer answers a snapshot" camsim wait-status 2 --timeout 20000

# Removing the feature alone ends the auto-saver and starts only the viewer;
# the users' keys above are still in place, and fail nothing.
w msiexec /i "$(windows_path "$msi")" /qn REMOVE=Autosave
check "REMOVE=Autosave exits 0, beside users' keys of any name and list" [ $? -eq 0 ]
check "the viewer runs again" camsim wait-viewer --timeout 30000
sleep 2  # a start would come right after msiexec returns
check "the auto-saver was not started" not_running kelvaro-autosave.exe
check "its program stays, for the owner's own choice" [ -e "$dir/kelvaro-autosave.exe" ]
check "and its Run value" no_run_value KelvaroAutosave
check "the change of features restored the grants" granted_exactly

# The owner keeps every snapshot with a Run value of their own; the upgrade
# stops the auto-saver and starts it again.
user_run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
user_run_value() { w reg query "$user_run_key" /v KelvaroAutosave >/dev/null 2>&1; }
user_setting() { w reg query 'HKCU\Software\Kelvaro' /v "$1" >/dev/null 2>&1; }
w "$dir/kelvaro-autosave.exe" --autostart on --format jpg >/dev/null 2>&1
check "the owner's own Run value" user_run_value
old_autosave=$(prefix_pids 'Kelvaro\\kelvaro-autosave.exe' | head -n 1)
old_viewer=$(viewer_pid)
# The newer package, able to fail its uninstall after the user's Run value
# is forgotten (FAILUNINSTALL=1), as a cancelled one does.
failing=$(dirname "$newer")/failing-uninstall.msi
cp "$newer" "$failing"
msibuild "$failing" -q "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('FailUninstall', 3090, 'KelvaroGrantExe', '--no-such-option')"
msibuild "$failing" -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES ('FailUninstall', 'REMOVE=\"ALL\" AND FAILUNINSTALL', 3404)"
newer=$failing
w msiexec /i "$(windows_path "$newer")" /qn ADDLOCAL=Main
check "the upgrade exits 0" [ $? -eq 0 ]
new_autosave_runs() {
  local pid
  pid=$(prefix_pids 'Kelvaro\\kelvaro-autosave.exe' | head -n 1)
  [ -n "$pid" ] && [ "$pid" != "$old_autosave" ]
}
check "the upgrade started the owner's auto-saver again" eventually new_autosave_runs
check "one Add/Remove Programs entry, of version $newer_version" one_entry_of "$newer_version"
check "the old viewer ended" not_running_pid "$old_viewer"
check "the new viewer was started" camsim wait-viewer --timeout 30000
check "the upgraded files" [ "$(files)" = "LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt camsim.exe kelvaro-$newer_version.cdx.json kelvaro-autosave.exe kelvaro-grant.exe kelvaro-raw.exe kelvaro-show.exe kelvaro-start.exe kelvaro-stop.exe kelvaro.exe policy sdk " ]
check "the grants survive the upgrade" granted_exactly
# The older package over the newer: its launch condition refuses, with
# 1603 (the exit status's low byte under Wine).
w msiexec /i "$(windows_path "$msi")" /qn /norestart >/dev/null 2>&1
check "a downgrade exits 1603" [ $? -eq $((1603 % 256)) ]
check "and the newer stays" one_entry_of "$newer_version"

no_run_copy() { ! w reg query 'HKCU\Software\Kelvaro' /v RunValueBeforeUninstall >/dev/null 2>&1; }
# Wine removes the older product of an upgrade as a plain REMOVE=ALL,
# without UPGRADINGPRODUCTCODE, so the older package forgot the Run value
# (Windows would not): the owner turns keeping every snapshot on again.
w "$dir/kelvaro-autosave.exe" --autostart on >/dev/null 2>&1
check "the owner's own Run value, before the uninstall" user_run_value
w msiexec /x "$(windows_path "$newer")" /qn FAILUNINSTALL=1
check "an uninstall that fails after the forget fails" [ $? -ne 0 ]
check "its rollback writes the user's own Run value back" user_run_value
check "and drops its copy" no_run_copy
check "and keeps the files" [ -e "$dir/kelvaro.exe" ]
check "and the grants" granted_exactly

w msiexec /x "$(windows_path "$newer")" /qn
check "msiexec /x exits 0" [ $? -eq 0 ]
check "the uninstall's commit dropped the copy of the Run value" no_run_copy
check "the viewer ended" not_running kelvaro.exe
check "the auto-saver ended" not_running kelvaro-autosave.exe
check "no files left" [ ! -e "$dir" ]
check "no Run value Kelvaro left" no_run_value Kelvaro
check "no Run value KelvaroAutosave left" no_run_value KelvaroAutosave
check "no Run value KelvaroAutosavePolicy left" no_run_value KelvaroAutosavePolicy
check "no detection value left" bash -c "! '$KELVARO_WINE64' reg query 'HKLM\\Software\\Kelvaro' /v Version >/dev/null 2>&1"
check "no Add/Remove Programs entry left" not_listed
check "the uninstalling user's own Run value went with it" bash -c "! '$KELVARO_WINE64' reg query '$user_run_key' /v KelvaroAutosave >/dev/null 2>&1"
check "with no opt-out recorded" bash -c "! '$KELVARO_WINE64' reg query 'HKCU\\Software\\Kelvaro' /v AutosaveOff >/dev/null 2>&1"
check "and the owner's settings stay" user_setting Format
# kelvaro-grant is gone with the files: read the lists directly.
users_entries() {
  for key in "$camera_key" "$parent_key"; do
    keys get "$key" | tr -d '\r' | grep -o '(A;;[^;]*;;;BU)' | sed "s|^|HKLM\\\\$key |"
  done
}
check "the grants are taken back" no_grants
no_limits() { ! keys get "$parent_key" | grep -q 'S-1-3-'; }
check "and the limits on users' own keys" no_limits
check "the driver's keys and values stay" driver_values_stay
check "a linked key's target stays through the uninstall" victim_stays

# Another copy's logon entry: a portable Kelvaro elsewhere that the user
# keeps every snapshot with. The uninstall leaves it alone, and says so.
w msiexec /i "$(windows_path "$newer")" /qn /norestart NOSTART=1 >/dev/null 2>&1
portable='"C:\Tools\Kelvaro\kelvaro-autosave.exe"'
w reg add "$user_run_key" /v KelvaroAutosave /t REG_SZ /d "$portable" /f >/dev/null 2>&1
w msiexec /x "$(windows_path "$newer")" /qn
check "an uninstall beside another copy's logon entry exits 0" [ $? -eq 0 ]
check "and leaves that entry as it was" bash -c \
  "'$KELVARO_WINE64' reg query '$user_run_key' /v KelvaroAutosave 2>/dev/null | tr -d '\r' | grep -qF 'C:\Tools\Kelvaro\kelvaro-autosave.exe'"
left_alone_logged() {
  cat "$WINEPREFIX"/drive_c/users/*/AppData/Local/Kelvaro/autosave.log 2>/dev/null |
    grep -qF 'alone: it starts C:\Tools\Kelvaro\kelvaro-autosave.exe'
}
check "and logs that it did" left_alone_logged
w reg delete "$user_run_key" /v KelvaroAutosave /f >/dev/null 2>&1

# Rights the driver's own list gave Users stay through a grant and its
# revoke: Users could query the key before, and still can after.
build_grant=$(dirname "$key_security")/../tools/kelvaro-grant.exe
keys set "$camera_key" 'O:BAD:(A;CI;KA;;;SY)(A;CI;KA;;;BA)(A;CI;KR;;;BU)(A;;0x1;;;BU)'
w "$build_grant" >/dev/null 2>&1
check "a grant widens the driver's own Users entry" \
  bash -c "'$KELVARO_WINE64' '$build_grant' --show 2>/dev/null | tr -d '\r' | grep -qx '  allow S-1-5-32-545 0x00000013'"
w "$build_grant" --revoke >/dev/null 2>&1
check "its revoke gives it back the rights it had" \
  [ "$(key_text get "$camera_key")" = "D:(A;CI;KA;;;SY)(A;CI;KA;;;BA)(A;CI;KR;;;BU)(A;;CC;;;BU)" ]

# A user made ORBEX a volatile key before the driver came: the camera key
# can't be made below it until Windows restarts. The grant names that and
# exits 0, with the vendor key's grant in place.
w reg delete "HKLM\\SOFTWARE\\Quelbrin\\ORBEX" /f >/dev/null 2>&1
keys volatile 'SOFTWARE\Quelbrin\ORBEX'
w "$build_grant" >/dev/null 2>&1
check "a grant beside a volatile ORBEX that a user made exits 0" [ $? -eq 0 ]
check "and names the volatile key and what repairs it" \
  logged "HKLM\\SOFTWARE\\Quelbrin\\ORBEX is a volatile key, which a user may have made"
vendor_key_granted() {
  [ "$(w "$build_grant" --show 2>/dev/null | tr -d '\r' |
    awk '/^HKLM/ { key = $1 } $1 == "allow" && $2 == "S-1-5-32-545" && NF == 3 { print key, $3 }')" = "HKLM\\$parent_key 0x00000004" ]
}
check "with Users' right to make keys under the vendor key in place" vendor_key_granted
w "$build_grant" --revoke >/dev/null 2>&1
check "and a revoke beside it exits 0" [ $? -eq 0 ]
w reg delete "HKLM\\SOFTWARE\\Quelbrin\\ORBEX" /f >/dev/null 2>&1

# The camera key itself made a link, as a user could once the driver's key
# is gone: grant and revoke leave the target alone and log the refusal.
w reg delete "HKLM\\$camera_key" /f >/dev/null 2>&1
w reg delete "HKLM\\SOFTWARE\\Quelbrin\\ORBEX" /f >/dev/null 2>&1
w reg add "HKLM\\SOFTWARE\\Quelbrin\\ORBEX" /f >/dev/null 2>&1
keys set 'SOFTWARE\Quelbrin\ORBEX' "$default_list"
keys link "$camera_key" "$victim_key"
w "$build_grant" >/dev/null 2>&1
check "a grant through a linked camera key leaves its target alone" victim_stays
check "and logs the refusal" logged "VXRA862 is a registry link"
w "$build_grant" --revoke >/dev/null 2>&1
check "so does the revoke" victim_stays

x86_dir="$WINEPREFIX/drive_c/Program Files (x86)/Kelvaro"
w msiexec /i "$(windows_path "$x86")" /qn /norestart
check "the x86 package refuses 64-bit Windows with 1603" [ $? -eq $((1603 % 256)) ]
check "and leaves nothing behind" bash -c "[ ! -e '$x86_dir' ] && [ ! -e '$dir' ]"
check "and no Add/Remove Programs entry" not_listed

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
