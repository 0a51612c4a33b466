#!/usr/bin/env bash
# scripts/check-win32-floor on a throwaway tree: the floor's own calls, a
# seam's member of the same name, a call in a comment and the tests' and
# samples' calls pass; each call that goes around the floor fails, naming
# its file, line and call.
#   check_win32_floor_test.sh WORKDIR
set -uo pipefail
script=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-win32-floor
work=$1
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A tree of one file holding one line of code, in a git work tree as the
# script expects.
make_tree() {
  rm -rf "$work" && mkdir -p "$work/$(dirname "$1")"
  git -C "$work" init -q
  printf '%s\n' "$2" >"$work/$1"
}

# name | expected exit | text the output must hold | file | its line
cases=(
  "the floor's own call|0|every program meets Win32|base/win32/Registry.cpp|return RegOpenKeyExW(parent, name, 0, access, &key);"
  "a seam's member of the same name|0|every program meets Win32|monitor/win32/Handles.cpp|m_system.CloseHandle(handle); void LocalFree(void* memory) {}"
  "a call in a comment|0|every program meets Win32|autosave/Saver.cpp|// CloseHandle(handle) would release it twice"
  "a test's call|0|every program meets Win32|tests/e2e/Probe.cpp|CloseHandle(process);"
  "a sample's call|0|every program meets Win32|examples/client/main.c|RegQueryValueExA(key, name, 0, &type, data, &size);"
  "a registry open|1|tools/tool/main.cpp:1: calls RegOpenKeyExW outside the Win32 floor|tools/tool/main.cpp|RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key);"
  "a value read|1|calls RegQueryValueExA outside|ui/View.cpp|if (RegQueryValueExA(key, \"x\", nullptr, &type, data, &size) == 0) {"
  "a value write|1|calls RegSetValueExW outside|autosave/win32/Store.cpp|RegSetValueExW(key, name, 0, REG_SZ, bytes, size);"
  "a key watched by hand|1|calls RegNotifyChangeKeyValue outside|autosave/win32/Signals.cpp|RegNotifyChangeKeyValue(key, FALSE, filter, event, TRUE);"
  "an error worded by hand|1|calls FormatMessageW outside|framework/Window.cpp|FormatMessageW(flags, nullptr, error, 0, buffer, 256, nullptr);"
  "a process started by hand|1|calls CreateProcessW outside|tools/show/main.cpp|CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);"
  "a handle released by hand|1|calls CloseHandle outside|program/LogFile_win.cpp|    CloseHandle(file);"
  "memory released by hand|1|calls GlobalFree outside|autosave/win32/Clipboard.cpp|GlobalFree(memory); LocalFree(text);"
  "a window's device context given back by hand|1|calls ReleaseDC outside|ui/View.cpp|ReleaseDC(m_hWnd, dc);"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name expected text file line <<<"$row"
  make_tree "$file" "$line"
  output=$("$script" --root "$work" 2>&1)
  status=$?
  [ "$status" -eq "$expected" ] || fail "$name: exit $status, expected $expected ($output)"
  [[ "$output" == *"$text"* ]] || fail "$name: output lacks '$text': $output"
done

# Both calls of one line are named.
make_tree "autosave/win32/Clipboard.cpp" "GlobalFree(memory); LocalFree(text);"
output=$("$script" --root "$work" 2>&1)
[[ "$output" == *"calls GlobalFree"*"calls LocalFree"*"2 call(s)"* ]] ||
  fail "two calls on a line: $output"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "check-win32-floor: every case as expected"
