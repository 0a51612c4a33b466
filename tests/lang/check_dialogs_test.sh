#!/usr/bin/env bash
# scripts/check-dialogs on a copy of the dialog scripts: as they are they
# pass; a mnemonic planted twice, an edit box whose label is taken away,
# and a control moved above the one Tab reaches before it each fail,
# naming the script, the dialog and the controls.
#   check_dialogs_test.sh WORKDIR
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$1
checker=$root/scripts/check-dialogs
source "$root/tests/support/checker_cases.sh"
settings=autosave/win32/AutosaveResources.rc
copy() {
  rm -rf "$work" && mkdir -p "$work/res" "$work/autosave/win32" "$work/tools/kelvaro-show"
  cp "$root/res/kelvaro.rc" "$work/res/"
  cp "$root/$settings" "$work/autosave/win32/"
  cp "$root/tools/kelvaro-show/ShowResources.rc" "$work/tools/kelvaro-show/"
  cp -r "$root/lang" "$work/"
}

copy
expect "the dialogs as they are" 0 "12 dialogs: every mnemonic once"

copy
sed -i 's|"Also &show each snapshot|"Also show each \&snapshot|; s|"For &every save"|"For \&snapshots"|' \
  "$work/$settings"
expect "a mnemonic twice" 1 \
  "AutosaveResources.rc: IDD_AUTOSAVE_SETTINGS: the mnemonic 's' of \"Also show each &snapshot"

copy
sed -i '/LTEXT "&Folder:"/d' "$work/$settings"
expect "an edit box without its label" 1 "the EDITTEXT at (7, 34) has no label with a mnemonic"

copy
sed -i 's|"&Name jeder Datei|"Name jeder Datei|' "$work/lang/de/kelvaro-autosave.rc"
expect "a label without a mnemonic, in German" 1 \
  "lang/de/kelvaro-autosave.rc: IDD_AUTOSAVE_SETTINGS: the EDITTEXT at (7, 96) has no label"

copy
sed -i 's|IDC_SETTINGS_COPY,$|IDC_SETTINGS_COPY,|; /IDC_SETTINGS_COPY,/{n;s|7, 180,|7, 5,|}' \
  "$work/lang/ja/kelvaro-autosave.rc"
expect "Tab that jumps back up, in Japanese" 1 "Tab goes from the AUTOCHECKBOX at (7, 166) back to the AUTOCHECKBOX at (7, 5)"

finish
