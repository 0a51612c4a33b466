#!/usr/bin/env bash
# Each public header compiles alone, as strict C99 and as C++ (C++11 and
# C++17), for Linux and for Windows (its __cdecl branch), warnings as
# errors; and each constant of the protocol is defined in one header alone.
#   headers_alone_test.sh INCLUDE_DIR
set -uo pipefail
include=$1
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
compilers=("gcc -std=c99 -x c" "g++ -std=c++11 -x c++" "g++ -std=c++17 -x c++"
  "x86_64-w64-mingw32-gcc -std=c99 -x c" "x86_64-w64-mingw32-g++ -std=c++11 -x c++"
  "i686-w64-mingw32-gcc -std=c99 -x c")
for header in "$include"/*.h; do
  for compiler in "${compilers[@]}"; do
    # shellcheck disable=SC2086
    printf '#include "%s"\n' "$(basename "$header")" |
      $compiler -I"$include" -pedantic-errors -Wall -Wextra -Werror -fsyntax-only - 2>&1 ||
      fail "$(basename "$header") alone with $compiler"
  done
done
# A name may stand in two branches of one header's #if, never in two headers.
twice=$(for header in "$include"/*.h; do grep -o '^#define KELVARO_[A-Z0-9_]*' "$header" | sort -u; done |
  sort | uniq -d)
[ -z "$twice" ] || fail "defined in more than one place: $twice"
[ "$failures" -eq 0 ] && echo "headers: each compiles alone, each name defined once"
exit $((failures > 0))
