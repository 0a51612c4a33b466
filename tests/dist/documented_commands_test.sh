#!/usr/bin/env bash
# Runs what the administrator's instructions tell them to run, on the built
# x64 package, and checks that each installs (or removes) what the text
# says: every msiexec and reg line of README.md's code blocks and of
# README.txt, and every installer property that their prose gives for a
# silent install (as "ADDLOCAL=Main,Autosave in a silent install" reads: a
# quiet install with it).
#   documented_commands_test.sh PACKAGE.msi PRODUCTCODES README.md README.txt
#   (under scripts/wine-bench run, with KELVARO_WINEPREFIX set to a prefix of
#   its own)
set -u
msi=$(realpath "$1") codes=$(realpath "$2") readme=$(realpath "$3") readme_txt=$(realpath "$4")
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/wine-env"
source "$root/tests/dist/checks.sh"
version=$(cat "$root/VERSION")
dir="$WINEPREFIX/drive_c/Program Files/Kelvaro"
run_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

w() { timeout -k 5 300 "$KELVARO_WINE64" "$@"; }
windows_path() { printf 'Z:%s' "$(realpath "$1" | tr / '\\')"; }
product_code=$(awk -v p="$(basename "$msi")" '$1 == p { print $3 }' "$codes")

# The documented commands, one a line: the msiexec lines and the queries
# of Kelvaro's key in README.md's fenced blocks and README.txt's indented
# lines, then a quiet install with each property the prose of either gives.
documented() {
  python3 - "$readme" "$readme_txt" <<'EOF'
import re
import sys

readme = open(sys.argv[1], encoding="utf-8").read()
text = open(sys.argv[2], encoding="utf-8").read().replace("\r", "")
lines = []
for block in re.findall(r"^ *```[a-z]*\n(.*?)^ *```", readme, re.S | re.M):
    lines += [line.strip() for line in block.splitlines()]
lines += [line.strip() for line in text.splitlines() if line.startswith("  ")]
commands = [line for line in lines
            if re.match(r"msiexec |reg query HKLM\\SOFTWARE\\Kelvaro ", line)]
outside = re.sub(r"^ *```.*?^ *```", "", readme, flags=re.S | re.M)
outside += "\n".join(line for line in text.splitlines() if not line.strip().startswith("msiexec"))
for prop in sorted(set(re.findall(r"\b((?:ADDLOCAL|NOSTART)=[A-Za-z0-9,]+)", outside))):
    commands.append("msiexec /i kelvaro-VERSION-x64.msi /qn /norestart " + prop)
# README.txt names the package by its version, README.md by a placeholder.
commands = [re.sub(r"kelvaro-[0-9.]+-x64\.msi", "kelvaro-VERSION-x64.msi", command)
            for command in commands]
print("\n".join(dict.fromkeys(commands)))
EOF
}

# A documented line with the package and its ProductCode put in for the
# placeholders.
concrete() {
  local line=${1//kelvaro-VERSION-x64.msi/$(windows_path "$msi")}
  printf '%s' "${line//PRODUCTCODE/$product_code}"
}

listed() { w reg query "$uninstall_key" /s 2>/dev/null | tr -d '\r' | grep -q "DisplayName.*REG_SZ.*Kelvaro$"; }
run_value() { w reg query "$run_key" /v "$1" >/dev/null 2>&1; }
viewer_running() { [ -n "$(prefix_pids 'Kelvaro\\kelvaro.exe')" ]; }
detected() {
  w reg query 'HKLM\Software\Kelvaro' /v Version 2>/dev/null | tr -d '\r' | grep -q "Version.*REG_SZ.*$version$"
}
all_programs() {
  local program
  for program in kelvaro.exe kelvaro-autosave.exe kelvaro-show.exe kelvaro-stop.exe kelvaro-start.exe \
    kelvaro-grant.exe kelvaro-raw.exe camsim.exe README.txt policy/kelvaro.admx; do
    [ -e "$dir/$program" ] || { echo "  $program is missing"; return 1; }
  done
}
answers_version() { w "$@" 2>/dev/null | tr -d '\r' | grep -q "$version"; }
nothing_left() { [ ! -e "$dir" ] && ! listed && ! detected; }
# Back to no Kelvaro, whatever the last command left.
clean() {
  listed && w msiexec /x "$(windows_path "$msi")" /qn /norestart >/dev/null 2>&1
  prefix_pids 'Kelvaro\\' | xargs -r kill 2>/dev/null
  true
}
# What a documented install must leave: the programs, the entry, the
# detection value, the machine's Run values (KelvaroAutosave with the
# feature alone), the viewer started unless NOSTART=1, and its log.
installed_as_said() {
  local line=$1 ok=0
  all_programs || ok=1
  listed || { echo "  no Add/Remove Programs entry"; ok=1; }
  detected || { echo "  no HKLM\\Software\\Kelvaro Version $version"; ok=1; }
  run_value Kelvaro || { echo "  no Run value Kelvaro"; ok=1; }
  if [[ $line =~ ADDLOCAL=[A-Za-z,]*Autosave ]]; then
    run_value KelvaroAutosave || { echo "  no Run value KelvaroAutosave"; ok=1; }
  else
    ! run_value KelvaroAutosave || { echo "  a Run value KelvaroAutosave"; ok=1; }
  fi
  if [[ $line =~ NOSTART=1 ]]; then
    ! viewer_running || { echo "  the viewer started"; ok=1; }
  else
    eventually viewer_running || { echo "  the viewer did not start"; ok=1; }
  fi
  if [[ $line =~ /l\*v\ ([^ ]+) ]]; then
    [ -s "$work/${BASH_REMATCH[1]}" ] || { echo "  no log ${BASH_REMATCH[1]}"; ok=1; }
  fi
  return $ok
}

check "the ProductCode of $(basename "$msi") is in $(basename "$codes")" [ -n "$product_code" ]
mapfile -t commands < <(documented)
check "the instructions give msiexec commands" [ "${#commands[@]}" -ge 3 ]
cd "$work" || exit 1
default_dir=$dir
for line in "${commands[@]}"; do
  command=$(concrete "$line")
  read -ra words <<<"$command"
  # A line that names the folder: its programs are looked for there.
  dir=$default_dir
  if [[ $line =~ INSTALLDIR=([A-Za-z]):\\([^ ]+) ]]; then
    dir="$WINEPREFIX/drive_c/${BASH_REMATCH[2]//\\//}"
  fi
  if [[ $line =~ /q ]]; then
    check "quiet, so no restart: $line" grep -q -- /norestart <<<"$line"
  fi
  case "$line" in
    "msiexec /i "*)
      clean
      w "${words[@]}" >/dev/null 2>&1
      status=$?
      check "exits 0: $line" [ $status -eq 0 ]
      check "installs what it says: $line" installed_as_said "$line"
      ;;
    "msiexec /x "*)
      clean
      w msiexec /i "$(windows_path "$msi")" /qn /norestart NOSTART=1 >/dev/null 2>&1
      w "${words[@]}" >/dev/null 2>&1
      status=$?
      check "exits 0: $line" [ $status -eq 0 ]
      check "leaves nothing: $line" nothing_left
      if [[ $line =~ /l\*v\ ([^ ]+) ]]; then
        check "writes its log: $line" [ -s "$work/${BASH_REMATCH[1]}" ]
      fi
      ;;
    "reg "*)
      listed || w msiexec /i "$(windows_path "$msi")" /qn /norestart NOSTART=1 >/dev/null 2>&1
      check "answers with the version: $line" answers_version "${words[@]}"
      ;;
    *)
      check "a command this test knows: $line" false
      ;;
  esac
done
clean

# An exit code of the table that Wine gives too: /x of a ProductCode that
# isn't installed, 1605 (a Unix exit status keeps its low byte, 69). Wine
# answers a package that can't be opened with 2, not 1619, and /x of a
# package path that isn't installed with 0, not 1605.
w msiexec /x "$product_code" /qn /norestart >/dev/null 2>&1
check "/x of a product that isn't installed exits 1605" [ $? -eq $((1605 % 256)) ]
check "after every command, nothing is left" nothing_left

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
