#!/usr/bin/env bash
# The command-line conventions every tool keeps, one line of the table per
# convention and tool: "--opt V" and "--opt=V"; -h/--help and -V/--version
# anywhere on the line; a usage error in one line naming the problem, then
# the hint to --help, exit 2.
#   command_lines_test.sh WORKDIR RUNNER TOOL=PATH...
# RUNNER (e.g. the Wine wrapper, or "" to run them directly) runs the tools;
# a tool not given is not checked.
set -u
work=$1
runner=$2
shift 2
declare -A tools=()
for pair in "$@"; do tools[${pair%%=*}]=${pair#*=}; done
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1

failures=0
passes=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# check TOOL WANTED_EXIT WANTED_TEXT ARGS...: the exit code, and the text in
# what the tool wrote. A usage error (exit 2) must be exactly two lines on
# standard error: "TOOL[ COMMAND]: PROBLEM", then the hint.
check() {
  local tool=$1 want=$2 text=$3
  shift 3
  [ -n "${tools[$tool]:-}" ] || return 0
  local line="$tool $*"
  $runner "${tools[$tool]}" "$@" >stdout.txt 2>stderr.txt </dev/null
  local rc=$?
  local out err
  out=$(tr -d '\r' <stdout.txt)
  err=$(tr -d '\r' <stderr.txt)
  if [ "$rc" -ne "$want" ]; then
    fail "$line: exit $rc, expected $want (stdout: ${out:0:200}; stderr: $err)"
    return
  fi
  if [[ "$out$err" != *"$text"* ]]; then
    fail "$line: no '$text' in: $out $err"
    return
  fi
  if [ "$want" -eq 2 ]; then
    local lines
    lines=$(printf '%s\n' "$err" | grep -c '')
    if [ "$lines" -ne 2 ] || [[ "$(printf '%s\n' "$err" | tail -n 1)" != "Try '$tool"*" --help'." ]]; then
      fail "$line: a usage error should be one line and the hint, got: $err"
      return
    fi
  fi
  passes=$((passes + 1))
}

version=$(tr -d '\r\n' <"$(dirname "$0")/../../VERSION")

# Every tool: help and version in both spellings, an unknown option.
for tool in kelvaro-raw kelvaro-testcard camsim kelvaro-autosave kelvaro-grant kelvaro-start \
  kelvaro-stop kelvaro-forget-autostart; do
  check $tool 0 "usage: $tool" --help
  check $tool 0 "usage: $tool" -h
  check $tool 0 "$tool $version" --version
  check $tool 0 "$tool $version" -V
  check $tool 2 "$tool: unknown option '--bogus'" --bogus
done

# -h and -V anywhere on the line, before and after the rest, and answered
# before anything is done or refused.
check kelvaro-raw 0 "usage: kelvaro-raw pack" pack -h
check kelvaro-raw 0 "usage: kelvaro-raw pack" -h pack
check kelvaro-raw 0 "kelvaro-raw " convert missing.raw out.bmp -V
check kelvaro-raw 0 "kelvaro-raw " info --bogus -V
check kelvaro-testcard 0 "kelvaro-testcard " card.bmp -V
[ ! -e card.bmp ] || fail "kelvaro-testcard card.bmp -V drew the card"
check camsim 0 "usage: camsim" wait-viewer --help
check camsim 0 "camsim " --view32 signal exit -V
check kelvaro-autosave 0 "kelvaro-autosave " --stop -V
check kelvaro-autosave 0 "usage: kelvaro-autosave" --format gif -h
check kelvaro-raw 0 "kelvaro-raw " pack in.bmp out.raw --format=yuv --version
check kelvaro-grant 0 "kelvaro-grant " --revoke -V
check kelvaro-grant 2 "kelvaro-grant: --revoke excludes --transaction" --revoke --transaction x
check kelvaro-forget-autostart 0 "kelvaro-forget-autostart " --undo -V
check kelvaro-forget-autostart 2 "kelvaro-forget-autostart: --program names the installed" 
check kelvaro-start 0 "kelvaro-start " kelvaro.exe -V
check kelvaro-stop 0 "usage: kelvaro-stop" -h

# Both spellings of an option with its value, taken alike.
check kelvaro-raw 2 "kelvaro-raw pack: --format: must be rgb24 or i420, not 'yuv'" \
  pack in.bmp out.raw --format yuv
check kelvaro-raw 2 "kelvaro-raw pack: --format: must be rgb24 or i420, not 'yuv'" \
  pack in.bmp out.raw --format=yuv
check kelvaro-raw 2 "kelvaro-raw convert: --format: must be bmp, png, jpg or jpeg, not 'gif'" \
  convert in.raw out.gif --format=gif
check kelvaro-autosave 2 "kelvaro-autosave: --format: must be png, bmp, jpg or jpeg, not 'gif'" --format gif
check kelvaro-autosave 2 "kelvaro-autosave: --format: must be png, bmp, jpg or jpeg, not 'gif'" --format=gif
check camsim 1 "no viewer within 0 ms" wait-viewer --timeout 0
check camsim 1 "no viewer within 0 ms" wait-viewer --timeout=0
if [ -n "${tools[kelvaro-testcard]:-}" ] && [ -n "${tools[kelvaro-raw]:-}" ]; then
  $runner "${tools[kelvaro-testcard]}" card.bmp >/dev/null || fail "the test card can't be drawn"
  check kelvaro-raw 0 "" pack card.bmp spaced.raw --format i420 --output 800x600
  check kelvaro-raw 0 "" pack card.bmp joined.raw --format=i420 --output=800x600
  cmp -s spaced.raw joined.raw || fail "pack --opt V and --opt=V made different files"
fi

# Usage errors: one line naming the problem under the command's name.
check kelvaro-raw 2 "kelvaro-raw: no command given"
check kelvaro-raw 2 "kelvaro-raw: unknown command 'frob'" frob
check kelvaro-raw 2 "kelvaro-raw info: FILE.raw is required" info
check kelvaro-raw 2 "kelvaro-raw info: unexpected argument 'b.raw'" info a.raw b.raw
check kelvaro-raw 2 "kelvaro-raw pack: --output:" pack in.bmp out.raw --output
check kelvaro-raw 2 "kelvaro-raw convert: unknown option '--bogus'" convert --bogus a.raw b.bmp
check kelvaro-testcard 2 "kelvaro-testcard: expected OUT.bmp, or OUT.bmp WIDTH HEIGHT" card.bmp 10
check kelvaro-testcard 2 "kelvaro-testcard: WIDTH: Value 0 not in range 1 to 8192" card.bmp 0 5
check camsim 2 "camsim: no command given"
check camsim 2 "camsim: unknown command 'frob'" frob
check camsim 2 "camsim client: on|off|show: must be on, off or show, not 'maybe'" client maybe
check camsim 2 "camsim status: unexpected argument '4'" status 3 4
check camsim 2 "camsim wait-status: N is required" wait-status
check kelvaro-autosave 2 "kelvaro-autosave: --folder:" --folder
check kelvaro-autosave 2 "kelvaro-autosave: --quality: Value 0 not in range 1 to 100" \
  --format jpg --quality 0
check kelvaro-autosave 2 "kelvaro-autosave: --name: a name can't end in a dot or a space" \
  --name "Snapshot %Y."
check kelvaro-autosave 2 "kelvaro-autosave: --name: '%y' is no field" --name=%y-%m
check kelvaro-autosave 2 "kelvaro-autosave: --autostart: must be on or off, not 'maybe'" \
  --autostart maybe
check kelvaro-autosave 2 "excludes" --autostart off --stop
check kelvaro-grant 2 "kelvaro-grant: --revoke excludes --show" --revoke --show
check kelvaro-start 2 "kelvaro-start: PROGRAM.exe is required"
check kelvaro-stop 2 "kelvaro-stop: unexpected argument 'now'" now

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
