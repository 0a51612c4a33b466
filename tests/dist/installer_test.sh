#!/usr/bin/env bash
# Installs the x64 package silently into a fresh Wine prefix, checks what it
# put in place and that Kelvaro runs and answers a snapshot; upgrades it with
# a newer package of the same product and checks that one entry remains;
# then uninstalls it and checks that it ended the programs and left nothing.
#   installer_test.sh PACKAGE.msi NEWER.msi NEWER_VERSION SAMPLE.raw
#   (under scripts/wine-bench run, with KELVARO_WINEPREFIX set to a prefix of
#   its own)
set -u
msi=$1 newer=$2 newer_version=$3 sample=$4
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/wine-env"
wine64=$KELVARO_WINE64
dir="$WINEPREFIX/drive_c/Program Files/Kelvaro"
run_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

source "$root/tests/dist/checks.sh"
w() { timeout -k 5 300 "$wine64" "$@"; }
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

w msiexec /i "$(winepath -w "$msi")" /qn ADDLOCAL=Main,Autosave
check "msiexec /i exits 0" [ $? -eq 0 ]
check "the installed files" [ "$(files)" = "LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt camsim.exe kelvaro-autosave.exe kelvaro-raw.exe kelvaro-stop.exe kelvaro.exe " ]
check "Run value Kelvaro" run_value Kelvaro
check "Run value KelvaroAutosave" run_value KelvaroAutosave
check "Add/Remove Programs entry" listed
check "the viewer was started" camsim wait-viewer --timeout 30000
check "the auto-saver was started" running kelvaro-autosave.exe
camsim status 2
camsim snap "$(winepath -w "$sample")"
check "the viewer answers a snapshot" camsim wait-status 2 --timeout 20000

old_viewer=$(viewer_pid)
w msiexec /i "$(winepath -w "$newer")" /qn ADDLOCAL=Main,Autosave
check "the upgrade exits 0" [ $? -eq 0 ]
check "one Add/Remove Programs entry, of version $newer_version" one_entry_of "$newer_version"
check "the old viewer ended" not_running_pid "$old_viewer"
check "the new viewer was started" camsim wait-viewer --timeout 30000
check "the upgraded files" [ "$(files)" = "LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt camsim.exe kelvaro-autosave.exe kelvaro-raw.exe kelvaro-stop.exe kelvaro.exe " ]

w msiexec /x "$(winepath -w "$newer")" /qn
check "msiexec /x exits 0" [ $? -eq 0 ]
check "the viewer ended" not_running kelvaro.exe
check "the auto-saver ended" not_running kelvaro-autosave.exe
check "no files left" [ ! -e "$dir" ]
check "no Run value Kelvaro left" no_run_value Kelvaro
check "no Run value KelvaroAutosave left" no_run_value KelvaroAutosave
check "no Add/Remove Programs entry left" not_listed

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
