#!/usr/bin/env bash
# One fuzzer's runs, for CTest (tests/fuzz/CMakeLists.txt):
#   fuzz.sh replay  FUZZER NAME SEEDS FINDINGS WORK
#     every seed and every committed finding, once each, whole
#   fuzz.sh fixed   FUZZER NAME SEEDS FINDINGS WORK MAX_LEN SEED RUNS
#     RUNS inputs from the seed SEED, starting from the seeds and findings in
#     the order of their names: the same inputs on every run. What it finds
#     goes to WORK/NAME-fixed, emptied first, which no replay reads.
#   fuzz.sh explore FUZZER NAME SEEDS FINDINGS WORK MAX_LEN
#     KELVARO_FUZZ_SECONDS (300) from a random seed, across the seeds, the
#     findings and what earlier explorations kept in WORK/NAME-explored; a
#     finding is written to WORK/NAME-found and named with how to commit it.
#   fuzz.sh index   FINDINGS_ROOT
#     every committed finding has its line in FINDINGS_ROOT/index.txt, and
#     every line names a committed finding
set -euo pipefail
mode=$1

if [ "$mode" = index ]; then
  root=$2 failures=0
  listed=$(sed -n 's/^\([^#][^:]*\):.*/\1/p' "$root/index.txt" | sort)
  committed=$(cd "$root" && find . -mindepth 2 -type f | sed 's#^\./##' | sort)
  while read -r file; do
    [ -n "$file" ] || continue
    echo "fuzz: $root/$file is committed without its line in index.txt" >&2
    failures=$((failures + 1))
  done < <(comm -13 <(echo "$listed") <(echo "$committed"))
  while read -r file; do
    [ -n "$file" ] || continue
    echo "fuzz: index.txt lists $file, which is not in $root" >&2
    failures=$((failures + 1))
  done < <(comm -23 <(echo "$listed") <(echo "$committed"))
  [ "$failures" -eq 0 ] && echo "fuzz: each of $(grep -c . <<<"$committed") findings has its line"
  exit $((failures > 0))
fi

fuzzer=$2 name=$3 seeds=$4 findings=$5 work=$6
limits=(-rss_limit_mb=2048 -timeout=20)
mkdir -p "$work"

# Buffers' addresses steer some paths (pointers are compared, and libFuzzer
# mutates towards compared values): ASan's release of freed memory to the
# system every few seconds moves them at the clock's whim, and costs half
# the runs a second besides.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_release_to_os_interval_ms=-1

# Runs a fuzzer at the same addresses every time: without randomisation,
# the coverage is the same from one run to the next.
steadily() {
  exec setarch "$(uname -m)" -R "$@"
}

# The seeds and findings by name: libFuzzer's own listing of a folder
# follows the file system's order, which differs between machines.
starting_inputs() {
  local list=$work/$name-inputs
  find "$seeds" "$findings" -type f -print0 | sort -z | tr '\0' ',' | sed 's/,$//' >"$list"
  echo "-seed_inputs=@$list"
}

case "$mode" in
  replay)
    # -max_len above every file: libFuzzer cuts longer inputs to it. A fixed
    # seed: libFuzzer shuffles the inputs before it runs them.
    steadily "$fuzzer" "${limits[@]}" -max_len=16777216 -seed=1 -runs=0 \
      -artifact_prefix="$work/$name-replay-" "$(starting_inputs)"
    ;;
  fixed)
    max_len=$7 seed=$8 runs=$9
    scratch=$work/$name-fixed
    rm -rf "$scratch" && mkdir -p "$scratch"
    # -reload=0: no rereading of the folder on a timer.
    steadily "$fuzzer" "${limits[@]}" -max_len="$max_len" -seed="$seed" -runs="$runs" -reload=0 \
      -print_final_stats=1 -artifact_prefix="$scratch/" "$(starting_inputs)" "$scratch"
    ;;
  explore)
    max_len=$7
    seconds=${KELVARO_FUZZ_SECONDS:-300}
    explored=$work/$name-explored found=$work/$name-found
    mkdir -p "$explored" "$found"
    status=0
    "$fuzzer" "${limits[@]}" -max_len="$max_len" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$found/" "$(starting_inputs)" "$explored" || status=$?
    if [ "$status" -ne 0 ]; then
      echo
      echo "$name: a finding is in $found/. Once it is mended, add it to the corpus"
      echo "that every make test replays:"
      echo "  cp $found/FILE $findings/SHORT-NAME"
      echo "and a line '$(basename "$findings")/SHORT-NAME: what it found' to"
      echo "$(dirname "$findings")/index.txt."
    fi
    exit "$status"
    ;;
  *)
    echo "usage: fuzz.sh replay|fixed|explore FUZZER NAME SEEDS FINDINGS WORK [MAX_LEN [SEED RUNS]]" >&2
    exit 2
    ;;
esac
