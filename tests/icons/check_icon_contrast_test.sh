#!/usr/bin/env bash
# scripts/check-icon-contrast on a copy of the drawings: as they are they
# pass; a glyph planted in grey, for either taskbar, fails, naming the
# drawing, the size and the taskbar.
#   check_icon_contrast_test.sh WORKDIR
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$1
checker=$root/scripts/check-icon-contrast
source "$root/tests/support/checker_cases.sh"
copy() {
  rm -rf "$work" && mkdir -p "$work"
  cp -r "$root/icons" "$work/"
}

copy
expect "the icons as they are" 0 "32 renderings stand out on their taskbars"

copy
printf '.glyph { fill: #808080; }\n' >"$work/icons/taskbar-light.css"
expect "a grey glyph on the light taskbar" 1 \
  "tray-keeping.svg at 16 on a light taskbar: 0% of its visible pixels reach 4.5 : 1"

copy
printf '.glyph { fill: #808080; }\n' >"$work/icons/taskbar-dark.css"
expect "a grey glyph on the dark taskbar" 1 "tray-waiting.svg at 32 on a dark taskbar: 0%"

finish
