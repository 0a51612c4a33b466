# Sourced by the package tests: check WHAT COMMAND... runs COMMAND and
# counts it as passed, or says "FAIL: WHAT"; eventually COMMAND... waits
# for it to pass.
failures=0
passes=0
check() {
  local what=$1
  shift
  if "$@"; then passes=$((passes + 1)); else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
# Runs a check every half second, for up to 30 s.
eventually() {
  local i
  for i in $(seq 60); do
    "$@" && return 0
    sleep 0.5
  done
  return 1
}
# The processes of this test's own Wine prefix whose command line holds
# PATTERN, one PID a line (scripts/prefix-pids).
prefix_pids() { "$(dirname "${BASH_SOURCE[0]}")/../../scripts/prefix-pids" "$1"; }
