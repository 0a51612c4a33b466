#!/usr/bin/env bash
# check_kit_versions.py against planted faults: the built kit as it is
# passes; a header of another version, a library whose run-time call says
# another, one of another SONAME, and a DLL whose resource says another
# each fail, naming the place. The DLLs are stand-ins made here with the
# header's version or another.
#   check_kit_versions_test.sh WORK HEADER LIBRARY
set -uo pipefail
work=$1 header=$2 library=$3
checker=$(dirname "$0")/check_kit_versions.py
rm -rf "$work" && mkdir -p "$work"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# expect NAME EXIT TEXT ARGS...: the checker's exit code and a text of its
# output.
expect() {
  local name=$1 status=$2 text=$3 output code
  shift 3
  output=$("$checker" "$@" 2>&1)
  code=$?
  [ "$code" -eq "$status" ] || fail "$name: exit $code, expected $status ($output)"
  [[ "$output" == *"$text"* ]] || fail "$name: the output lacks '$text': $output"
}
# A stand-in library whose run-time call answers NUMBER, named SONAME.
fake_library() {
  printf 'int kelvaro_raw_library_version(void) { return %s; }\n' "$1" >"$work/fake.c"
  mkdir -p "$work/$3"
  gcc -shared -fPIC -Wl,-soname,"$2" -o "$work/$3/libkelvaro_raw.so.1.0.0" "$work/fake.c"
  echo "$work/$3/libkelvaro_raw.so.1.0.0"
}
# A stand-in DLL whose version resource says VERSION (commas).
fake_dll() {
  printf '1 VERSIONINFO\n FILEVERSION %s\nBEGIN\nEND\n' "$1" >"$work/$2.rc"
  x86_64-w64-mingw32-windres "$work/$2.rc" -O coff -o "$work/$2.res" &&
    x86_64-w64-mingw32-gcc -shared -nostdlib -o "$work/$2.dll" "$work/$2.res" -Wl,--entry=0
  echo "$work/$2.dll"
}
part() { sed -n "s/^#define KELVARO_RAW_VERSION_$1 \([0-9]*\)$/\1/p" "$header"; }
major=$(part MAJOR) minor=$(part MINOR) patch=$(part PATCH)
dll=$(fake_dll "$major,$minor,$patch,0" good)

expect "the kit as built" 0 "in the header and in 4 places beside it" \
  "$header" --so "$library" --dll "$dll"

sed 's/^#define KELVARO_RAW_VERSION_MINOR [0-9]*$/#define KELVARO_RAW_VERSION_MINOR 7/' \
  "$header" >"$work/kelvaro_raw.h"
expect "a header of another version" 1 \
  "the run-time call of $library is $major.$minor.$patch, the header's $major.7.$patch" \
  "$work/kelvaro_raw.h" --so "$library" --dll "$dll"

number=$((major * 1000000 + minor * 1000 + patch))
expect "a run-time call of another version" 1 "is $major.$minor.$((patch + 1)), the header's" \
  "$header" --so "$(fake_library $((number + 1)) "libkelvaro_raw.so.$major" patch)" --dll "$dll"

expect "another SONAME" 1 "the SONAME of $work/major/libkelvaro_raw.so.1.0.0 is $((major + 1))," \
  "$header" --so "$(fake_library $number "libkelvaro_raw.so.$((major + 1))" major)" --dll "$dll"

expect "a DLL resource of another version" 1 \
  "the version resource of $work/other.dll is $major.$((minor + 1)).$patch" \
  "$header" --so "$library" --dll "$(fake_dll "$major,$((minor + 1)),$patch,0" other)"

[ "$failures" -eq 0 ] && echo "check_kit_versions: every case as expected"
exit $((failures > 0))
