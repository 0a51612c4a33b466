#!/usr/bin/env bash
# scripts/verify-release --compare on two small trees built alike: they
# pass; a PE header's time planted in one executable, a file only one build
# made, and an empty tree each fail, naming the file.
#   verify_release_test.sh WORKDIR
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$1
checker=$root/scripts/verify-release
source "$root/tests/support/checker_cases.sh"
tree() {
  rm -rf "$work/$1" && mkdir -p "$work/$1/build/dist/stage-win64" "$work/$1/build/host/rawlibrary"
  # An executable's start: MZ, the PE header at 64, its time after it.
  printf 'MZ%062dPE\0\0\x64\x86\x05\0\x00\x10\x3c\x6b' 0 >"$work/$1/build/dist/stage-win64/kelvaro.exe"
  printf 'packages' >"$work/$1/build/dist/kelvaro-1.0.0-x64.msi"
  printf 'elf' >"$work/$1/build/host/rawlibrary/libkelvaro_raw.so.1.0.0"
  (cd "$work/$1/build/dist" && sha256sum -- *.msi >SHA256SUMS)
}
expect() {
  local name=$1 status=$2 text=$3 output
  output=$("$root/scripts/verify-release" --compare "$work/a" "$work/b" 2>&1)
  [ $? -eq "$status" ] || fail "$name: exit status, expected $status ($output)"
  [[ "$output" == *"$text"* ]] || fail "$name: the output lacks '$text': $output"
}

tree a && tree b
expect "two builds alike" 0 "4 files, the same bytes from both builds"
tree b
printf '\x01' | dd of="$work/b/build/dist/stage-win64/kelvaro.exe" bs=1 seek=72 conv=notrunc 2>/dev/null
expect "a planted timestamp" 1 "build/dist/stage-win64/kelvaro.exe differs"
tree b
printf 'x' >"$work/b/build/dist/extra.txt"
expect "a file one build alone made" 1 "the two builds made different files"
rm -rf "$work/a" && mkdir -p "$work/a"
expect "nothing built" 1 "holds no build to compare"

finish
