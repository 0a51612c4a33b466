#!/usr/bin/env bash
# Runs the language tests (LanguageTest.cpp) once a language, each in a Wine
# prefix of its own, copied from the template, whose user language is set
# as Wine takes it from the environment: German as a whole locale, Japanese
# as the messages' language beside an English code page (LC_CTYPE), which
# catches a text that went through an ANSI call.
#   languages_test.sh LANGUAGE_TESTS.exe
# (under ctest, with the programs' paths in the environment)
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
tests=$1
failures=0

run() {
  local language=$1 prefix=$root/build/wineprefix-language-$1
  shift
  rm -rf "$prefix"
  env -u LANG -u LANGUAGE -u LC_ALL "$@" KELVARO_LANGUAGE="$language" KELVARO_WINEPREFIX="$prefix" \
    "$root/scripts/wine-bench" run "$root/scripts/wine-exec" "$tests" || {
    echo "FAIL: the $language run"
    failures=$((failures + 1))
  }
  rm -rf "$prefix"
}

run de LC_ALL=de_DE.UTF-8
run ja LC_MESSAGES=ja_JP.UTF-8 LC_CTYPE=en_US.UTF-8
[ "$failures" -eq 0 ]
