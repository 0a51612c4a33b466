#!/usr/bin/env bash
# scripts/check-translations on a copy of the tree's resource scripts: the
# copy as it is passes; a string taken out of a language, an argument
# changed, a control taken out of a dialog and a glossary missing each fail,
# naming the file and the text.
#   check_translations_test.sh WORKDIR
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$1
checker=$root/scripts/check-translations
source "$root/tests/support/checker_cases.sh"

copy() {
  rm -rf "$work" && mkdir -p "$work/res" "$work/autosave/win32" "$work/tools/kelvaro-show"
  cp "$root/res/kelvaro.rc" "$work/res/"
  cp "$root/autosave/win32/AutosaveResources.rc" "$work/autosave/win32/"
  cp "$root/tools/kelvaro-show/ShowResources.rc" "$work/tools/kelvaro-show/"
  cp -r "$root/lang" "$work/"
}


copy
expect "the tree as it is" 0 "5 languages hold every text of the English"

copy
sed -i '/IDS_SAVED_MANY/d' "$work/lang/de/kelvaro-autosave.rc"
expect "a string taken out" 1 "lang/de/kelvaro-autosave.rc lacks IDS_SAVED_MANY"

copy
sed -i 's/%1 個のスナップショット/%2 個のスナップショット/' "$work/lang/ja/kelvaro-autosave.rc"
expect "an argument changed" 1 "lang/ja/kelvaro-autosave.rc: IDS_SAVED_MANY holds the arguments %2, the English %1"

copy
sed -i '/IDC_SETTINGS_COPY/,+1d' "$work/lang/fr/kelvaro-autosave.rc"
expect "a control taken out" 1 "lang/fr/kelvaro-autosave.rc lacks dialog IDD_AUTOSAVE_SETTINGS"

copy
rm "$work/lang/es/glossary.md"
expect "a glossary missing" 1 "lang/es/glossary.md is missing"

finish
