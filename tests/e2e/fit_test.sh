#!/usr/bin/env bash
# Runs the fitting test (TranslationFitTest.cpp) at 96 DPI, then at 144, and
# leaves the prefix at 96. Programs started after the change see it.
#   fit_test.sh FIT_TESTS.exe WINE_EXEC
set -u
tests=$1 run=$2
failures=0
for dpi in 96 144; do
  "$run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
  KELVARO_EXPECT_DPI=$dpi "$run" "$tests" || {
    echo "FAIL: at $dpi DPI"
    failures=$((failures + 1))
  }
done
"$run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null
[ "$failures" -eq 0 ]
