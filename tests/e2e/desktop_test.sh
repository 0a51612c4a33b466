#!/usr/bin/env bash
# Runs the desktop tests (DesktopTest.cpp) once a language of the six, each
# in a Wine prefix of its own whose user language is set as Wine takes it
# from the environment.
#   desktop_test.sh DESKTOP_TESTS.exe
# (under ctest, with the programs' paths in the environment)
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
tests=$1
failures=0

run() {
  local language=$1 prefix=$root/build/wineprefix-desktop-$1
  shift
  rm -rf "$prefix"
  env -u LANG -u LANGUAGE -u LC_ALL "$@" KELVARO_LANGUAGE="$language" KELVARO_WINEPREFIX="$prefix" \
    "$root/scripts/wine-bench" run "$root/scripts/wine-exec" "$tests" || {
    echo "FAIL: the $language run"
    failures=$((failures + 1))
  }
  rm -rf "$prefix"
}

run en LC_ALL=en_US.UTF-8
run de LC_ALL=de_DE.UTF-8
run fr LC_ALL=fr_FR.UTF-8
run es LC_ALL=es_ES.UTF-8
run ja LC_ALL=ja_JP.UTF-8
run zh-Hans LC_ALL=zh_CN.UTF-8
[ "$failures" -eq 0 ]
