#!/usr/bin/env bash
# scripts/check-layers on a throwaway tree: an include the table allows
# passes; an include from a folder above, and a source folder that the table
# doesn't know, fail, each naming its file.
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
