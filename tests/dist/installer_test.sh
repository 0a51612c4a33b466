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
running() { pgrep -f "Kelvaro\\\\$1" >/dev/null; }
run_value() { w reg query "$run_key" /v "$1" >/dev/null 2>&1; }
entries() { w reg query "$uninstall_key" /s 2>/dev/null | tr -d '\r' | grep -c "DisplayName.*REG_SZ.*Kelvaro$"; }
listed() { [ "$(entries)" -ge 1 ]; }
one_entry_of() {
  [ "$(entries)" -eq 1 ] &&
    w reg query "$uninstall_key" /s 2>/dev/null | tr -d '\r' | grep -q "DisplayVersion.*REG_SZ.*$1$"
}
viewer_pid() { pgrep -f 'Kelvaro\\kelvaro.exe' | head -n 1; }
files() { (cd "$dir" 2>/dev/null && ls | sort | tr '\n' ' '); }
not_running() { ! running "$1"; }
# A process that ended may linger as a zombie, which kill -0 still finds.
not_running_pid() { [ -n "$1" ] && ! pgrep -f 'Kelvaro\\kelvaro.exe' | grep -qx "$1"; }
no_run_value() { ! run_value "$1"; }
not_listed() { ! listed; }

camera_key='SOFTWARE\Quelbrin\ORBEX\VXRA862'
parent_key='SOFTWARE\Quelbrin'
# Windows' list for keys under SOFTWARE, which Wine's keys lack.
default_list='D:(A;CI;KA;;;SY)(A;CI;KA;;;BA)(A;CI;KR;;;BU)'
keys() { w "$key_security" "$@"; }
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

w msiexec /i "$(windows_path "$msi")" /qn ADDLOCAL=Main,Autosave
check "msiexec /i exits 0" [ $? -eq 0 ]
check "Users hold exactly the grants: query, set, notify; create subkeys" granted_exactly
check "nothing granted on SOFTWARE" [ "$(keys get SOFTWARE)" = "$software_list" ]
keys set "$parent_key" "$default_list"
keys set "$camera_key" "$default_list"
check "grants removed by hand are gone" no_grants
w "$dir/kelvaro-grant.exe" >/dev/null 2>&1
check "kelvaro-grant restores them" granted_exactly
# Wine's msiexec /fa reinstalls files but runs no custom action; a change
# of features is the maintenance transaction it does run them in.
keys set "$camera_key" "$default_list"
check "the installed files" [ "$(files)" = "LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt camsim.exe kelvaro-autosave.exe kelvaro-grant.exe kelvaro-raw.exe kelvaro-start.exe kelvaro-stop.exe kelvaro.exe " ]
check "Run value Kelvaro" run_value Kelvaro
check "Run value KelvaroAutosave" run_value KelvaroAutosave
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
check "the Start menu's Kelvaro folder holds its four shortcuts" [ "$(start_menu)" = \
  "Keep every snapshot.lnk|Kelvaro README.lnk|Kelvaro snapshots.lnk|Stop keeping every snapshot.lnk|" ]
check "the viewer was started" camsim wait-viewer --timeout 30000
check "the auto-saver was started" running kelvaro-autosave.exe
camsim status 2
camsim snap "$(windows_path "$sample")"
check "the viewer answers a snapshot" camsim wait-status 2 --timeout 20000

# Removing the feature alone ends the auto-saver and starts only the viewer.
w msiexec /i "$(windows_path "$msi")" /qn REMOVE=Autosave
check "REMOVE=Autosave exits 0" [ $? -eq 0 ]
check "the viewer runs again" camsim wait-viewer --timeout 30000
sleep 2  # a start would come right after msiexec returns
check "the auto-saver was not started" not_running kelvaro-autosave.exe
check "its program stays, for the owner's own choice" [ -e "$dir/kelvaro-autosave.exe" ]
check "and its Run value" no_run_value KelvaroAutosave
check "the change of features restored the grants" granted_exactly

old_viewer=$(viewer_pid)
w msiexec /i "$(windows_path "$newer")" /qn ADDLOCAL=Main,Autosave
check "the upgrade exits 0" [ $? -eq 0 ]
check "one Add/Remove Programs entry, of version $newer_version" one_entry_of "$newer_version"
check "the old viewer ended" not_running_pid "$old_viewer"
check "the new viewer was started" camsim wait-viewer --timeout 30000
check "the upgraded files" [ "$(files)" = "LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt camsim.exe kelvaro-autosave.exe kelvaro-grant.exe kelvaro-raw.exe kelvaro-start.exe kelvaro-stop.exe kelvaro.exe " ]
check "the grants survive the upgrade" granted_exactly

w msiexec /x "$(windows_path "$newer")" /qn
check "msiexec /x exits 0" [ $? -eq 0 ]
check "the viewer ended" not_running kelvaro.exe
check "the auto-saver ended" not_running kelvaro-autosave.exe
check "no files left" [ ! -e "$dir" ]
check "no Run value Kelvaro left" no_run_value Kelvaro
check "no Run value KelvaroAutosave left" no_run_value KelvaroAutosave
check "no Add/Remove Programs entry left" not_listed
# kelvaro-grant is gone with the files: read the lists directly.
users_entries() {
  for key in "$camera_key" "$parent_key"; do
    keys get "$key" | tr -d '\r' | grep -o '(A;;[^;]*;;;BU)' | sed "s|^|HKLM\\\\$key |"
  done
}
check "the grants are taken back" no_grants
check "the driver's keys and values stay" driver_values_stay

x86_dir="$WINEPREFIX/drive_c/Program Files (x86)/Kelvaro"
w msiexec /i "$(windows_path "$x86")" /qn
check "the x86 package refuses 64-bit Windows" [ $? -ne 0 ]
check "and leaves nothing behind" bash -c "[ ! -e '$x86_dir' ] && [ ! -e '$dir' ]"
check "and no Add/Remove Programs entry" not_listed

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
