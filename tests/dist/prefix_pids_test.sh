#!/usr/bin/env bash
# scripts/prefix-pids on stand-ins for Wine's programs (a shell copied to
# WORK/wine64, so that its executable is named as Wine's loader is): it
# finds the ones of its prefix, named plainly and by a link with a trailing
# slash; not the one of another prefix, nor a timeout wrapper whose
# arguments name the program, nor a program that isn't Wine's.
#   prefix_pids_test.sh WORKDIR
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$1
checker=$root/scripts/prefix-pids
source "$root/tests/support/checker_cases.sh"
rm -rf "$work" && mkdir -p "$work/ours" "$work/theirs"
ln -s ours "$work/ours-link"
cp "$(command -v bash)" "$work/wine64"
marker=prefix-pids-test-$$
pids=()
# PROGRAM... in PREFIX, alive until the test ends (a read on a pipe no one
# writes, which starts no process of its own), its command line holding the
# marker.
mkfifo "$work/silent"
start() {
  local prefix=$1
  shift
  env WINEPREFIX="$prefix" "$@" -c 'read -r -t 60 _ <>"$0"' "$work/silent" "$marker" &
  pids+=($!)
}
trap 'kill "${pids[@]}" 2>/dev/null' EXIT
start "$work/ours" "$work/wine64"
ours=$!
start "$work/ours-link/" "$work/wine64"
linked=$!
start "$work/theirs" "$work/wine64"
start "$work/ours" timeout 60 "$work/wine64"
start "$work/ours" bash
# Each started: past env's exec, its command line the marker's.
started() { [[ "$(tr '\0' ' ' <"/proc/$1/cmdline" 2>/dev/null)" == *"$marker"* && "$(readlink "/proc/$1/exe")" != */env ]]; }
for _ in $(seq 200); do
  # timeout's child: the stand-in it started.
  wrapped=$(pgrep -P "${pids[3]}")
  all=1
  for pid in "${pids[@]}" $wrapped; do started "$pid" || all=0; done
  [ "$all" = 1 ] && [ -n "$wrapped" ] && break
  sleep 0.1
done

found=$(WINEPREFIX=$work/ours "$root/scripts/prefix-pids" "$marker" | sort -n | tr '\n' ' ')
expected=$(printf '%s\n' "$ours" "$linked" "$wrapped" | sort -n | tr '\n' ' ')
[ "$found" = "$expected" ] ||
  fail "this prefix's programs are $expected (the plain one, the one by a link, timeout's child); found $found"
found=$(WINEPREFIX=$work/theirs "$root/scripts/prefix-pids" "$marker")
[ "$found" = "${pids[2]}" ] || fail "the other prefix's program is ${pids[2]}; found '$found'"
found=$(WINEPREFIX=$work/ours "$root/scripts/prefix-pids" "$marker-none")
[ -z "$found" ] || fail "a pattern nothing holds found '$found'"
found=$(WINEPREFIX=$work/missing "$root/scripts/prefix-pids" "$marker")
[ -z "$found" ] || fail "a prefix that doesn't exist found '$found'"

finish
