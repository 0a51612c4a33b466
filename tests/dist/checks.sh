# Sourced by the package tests: check WHAT COMMAND... runs COMMAND and
# counts it as passed, or says "FAIL: WHAT".
failures=0
passes=0
check() {
  local what=$1
  shift
  if "$@"; then passes=$((passes + 1)); else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
