# Sourced by the cases of a checking script that reads a tree given by
# --root: set `checker` and `work`, then
#   expect NAME EXIT TEXT   runs the checker on $work and wants that exit
#                           code and that text in its output
#   finish                  says whether every case went as expected
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
expect() {
  local output status
  output=$("$checker" --root "$work" 2>&1)
  status=$?
  [ "$status" -eq "$2" ] || fail "$1: exit $status, expected $2 ($output)"
  [[ "$output" == *"$3"* ]] || fail "$1: the output lacks '$3': $output"
}
finish() {
  [ "$failures" -eq 0 ] && echo "$(basename "$checker"): every case as expected"
  exit $((failures > 0))
}
