#!/usr/bin/env bash
# Runs a Wine test program once a language, each run in a Wine prefix of
# its own (build/wineprefix-NAME-LANGUAGE), whose user language is set as
# Wine takes it from the environment. A RUN is the language's name and its
# locale's variables, in one word list: "ja LC_MESSAGES=ja_JP.UTF-8
# LC_CTYPE=en_US.UTF-8".
#   in_languages_test.sh NAME TESTS.exe RUN...
# (under ctest, with the programs' paths in the environment)
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
name=$1 tests=$2
shift 2
failures=0

run() {
  local language=$1 prefix=$root/build/wineprefix-$name-$1
  shift
  rm -rf "$prefix"
  env -u LANG -u LANGUAGE -u LC_ALL "$@" KELVARO_LANGUAGE="$language" KELVARO_WINEPREFIX="$prefix" \
    "$root/scripts/wine-bench" run "$root/scripts/wine-exec" "$tests" || {
    echo "FAIL: the $language run"
    failures=$((failures + 1))
  }
  rm -rf "$prefix"
}

for each in "$@"; do
  # shellcheck disable=SC2086  # a run's words
  run $each
done
[ "$failures" -eq 0 ]
