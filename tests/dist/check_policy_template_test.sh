#!/usr/bin/env bash
# scripts/check-policy-template on a copy of the template and the settings
# table: the copy as it is passes; a value the code reads that the template
# doesn't define, a policy the code doesn't read, a text missing from a
# language, and a file that is no XML each fail, naming them.
#   check_policy_template_test.sh WORKDIR
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$1
checker=$root/scripts/check-policy-template
source "$root/tests/support/checker_cases.sh"
copy() {
  rm -rf "$work" && mkdir -p "$work/autosave" "$work/dist"
  cp "$root/autosave/SettingRows.h" "$work/autosave/"
  cp -r "$root/dist/policy" "$work/dist/"
}

copy
expect "the template as it is" 0 "9 policies, each read by the code, in 6 languages"

copy
sed -i 's|^#define KELVARO_AUTOSAVE_SETTINGS(X) *\\$|&\n    X(Brightness, brightness, int, BrightnessCodec, kNumber, "0", nullptr, kNone, \\|' \
  "$work/autosave/SettingRows.h"
expect "a value the template doesn't define" 1 \
  "the code reads the policy value Brightness, which kelvaro.admx defines nowhere"

copy
sed -i 's|valueName="AlsoShow"|valueName="AlsoShowTwice"|' "$work/dist/policy/kelvaro.admx"
expect "a policy the code doesn't read" 1 \
  "kelvaro.admx defines the policy value AlsoShowTwice, which the code reads nowhere"

copy
sed -i '/<string id="Folder_Help">/d' "$work/dist/policy/ja-JP/kelvaro.adml"
expect "a text missing from a language" 1 "ja-JP/kelvaro.adml lacks the text Folder_Help"

copy
sed -i 's|</policyDefinitions>||' "$work/dist/policy/kelvaro.admx"
expect "a template that is no XML" 1 "kelvaro.admx is no well-formed XML"

finish
