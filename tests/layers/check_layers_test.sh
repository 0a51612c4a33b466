#!/usr/bin/env bash
# scripts/check-layers on a throwaway tree: an include the table allows
# passes; an include from a folder above, a folder's include of its Win32
# subfolder, the portable folders' include of the Win32 floor, a source folder that the table doesn't know, and files of one
# folder that include each other in a circle fail, each naming its files.
#   check_layers_test.sh WORKDIR
set -uo pipefail
script=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layers
work=$1
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A tree of the given files (PATH=INCLUDED, or PATH alone for a file that
# includes nothing), in a git work tree as the script expects.
make_tree() {
  rm -rf "$work" && mkdir -p "$work/scripts" && cp "$script" "$work/scripts/"
  git -C "$work" init -q
  local entry file included
  for entry in "$@"; do
    file=${entry%%=*}
    mkdir -p "$work/$(dirname "$file")"
    if [ "$entry" = "$file" ]; then
      : >"$work/$file"
    else
      included=${entry#*=}
      printf '#include "%s"\n' "$included" >"$work/$file"
    fi
  done
}

# name | expected exit | text the output must hold | files
cases=(
  "allowed include|0|every include stays within its layers|base/Thing.h autosave/Saver.cpp=base/Thing.h ui/View.cpp=framework/Window.h framework/Window.h"
  "autosave/ including ui/|1|autosave/Saver.cpp:1 includes \"ui/View.h\"|ui/View.h autosave/Saver.cpp=ui/View.h"
  "tools/ including autosave/|1|tools/Tool.cpp:1 includes \"autosave/Saver.h\"|autosave/Saver.h tools/Tool.cpp=autosave/Saver.h"
  "a folder the table doesn't know|1|gadgets/Gadget.cpp is in gadgets/, which has no entry in the table|base/Thing.h gadgets/Gadget.cpp=base/Thing.h"
  "the Win32 side including its portable folder|0|every include stays within its layers|autosave/Rules.h autosave/win32/Store.cpp=Rules.h"
  "a portable folder including its Win32 side|1|autosave/Rules.cpp:1 includes \"win32/Store.h\"|autosave/win32/Store.h autosave/Rules.cpp=win32/Store.h"
  "two files of a folder calling each other|1|these include each other in a circle: autosave/Autostart, autosave/Settings|autosave/Autostart.h autosave/Settings.h autosave/Autostart.cpp=Settings.h autosave/Settings.cpp=Autostart.h"
  "a circle of three headers|1|these include each other in a circle: base/A, base/B, base/C|base/A.h=B.h base/B.h=C.h base/C.h=A.h"
  "a tool on the Win32 floor|0|every include stays within its layers|base/win32/Registry.h tools/tool/main.cpp=base/win32/Registry.h"
  "portable base/ including the Win32 floor|1|base/Path.cpp:1 includes \"win32/Registry.h\"|base/win32/Registry.h base/Path.cpp=win32/Registry.h"
  "the portable core including the Win32 floor|1|autosave/Saver.cpp:1 includes \"base/win32/Handles.h\"|base/win32/Handles.h autosave/Saver.cpp=base/win32/Handles.h"
  "a header and its Windows source are one file|0|none goes in a circle|base/Clock.h base/Clock_win.cpp=Clock.h base/Clock_posix.cpp=Clock.h"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name expected text files <<<"$row"
  # shellcheck disable=SC2086
  make_tree $files
  output=$("$work/scripts/check-layers" 2>&1)
  status=$?
  [ "$status" -eq "$expected" ] || fail "$name: exit $status, expected $expected ($output)"
  [[ "$output" == *"$text"* ]] || fail "$name: output lacks '$text': $output"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "check-layers: every case as expected"
